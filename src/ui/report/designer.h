#pragma once

#include "data/report/template.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLayout;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

// The form's page in the designer: bands stacked one under the other with their names, objects
// drawn as they print (content shown raw). Objects are selected, moved and resized by mouse, or
// moved (arrows) and resized (Shift+arrows) from the keyboard.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignCanvas(report::Template& form, QWidget* parent = nullptr);

    // Band index and object index of the selection, -1 when none.
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    report::ReportObject* selection();
    void select(int band, int object);
    // Where a band's top-left corner is drawn, in canvas pixels (one per form pixel).
    QPointF bandOrigin(int band) const;

signals:
    void selectionChanged();
    void objectChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize };
    QRectF objectRect(int band, int object) const; // canvas coordinates
    QRectF resizeHandle(const QRectF& r) const;
    void changeSelection(const QRectF& bandRelative);
    report::Template& m_form;
    int m_band = -1;
    int m_object = -1;
    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QRectF m_pressRect;
};

// The report designer: the canvas, a property panel for the selected object (position, size, font
// size, alignment, text) and a preview of the form as it stands. It edits the form in memory.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(report::Template& form, std::function<void()> preview, QWidget* parent = nullptr);

    DesignCanvas* canvas = nullptr;
    QComboBox* objectList = nullptr;
    QDoubleSpinBox* leftEdit = nullptr;
    QDoubleSpinBox* topEdit = nullptr;
    QDoubleSpinBox* widthEdit = nullptr;
    QDoubleSpinBox* heightEdit = nullptr;
    QSpinBox* fontSizeEdit = nullptr;
    QComboBox* hAlignEdit = nullptr;
    QComboBox* vAlignEdit = nullptr;
    QPlainTextEdit* textEdit = nullptr;
    QPushButton* previewButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* resetButton = nullptr;

    // The window's caption for the named form: the grades it prints for.
    static QString captionFor(const QString& formName);
    // Puts the form back as the program ships it, after asking.
    void resetForm();

private:
    QScrollArea* buildCanvas();
    QLayout* buildPropertyPanel();
    void wireHandlers();
    void showSelection();
    void applyProperties(const std::function<void(report::ReportObject&)>& change);
    report::Template& m_form;
    std::function<void()> m_preview;
    bool m_showing = false;
};
