#pragma once

#include <QDialog>

class DBGrid;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class ScoreTable;

// The score entry window: the levels and sentences of one class and exam turn, for one course
// (group entry) or one pupil (individual entry), edited in the working table TosifiScore2 and
// written back to TosifiScore on "ثبت نمرات".
class Tinputscorefrm : public QDialog {
    Q_OBJECT
public:
    explicit Tinputscorefrm(QWidget* parent = nullptr);

    QFrame* RzPanel1 = nullptr;
    QGroupBox* gb3 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* t1 = nullptr;
    QComboBox* t2 = nullptr;
    QComboBox* t3 = nullptr;
    QComboBox* t4 = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* gb4 = nullptr;
    QPushButton* chapbtn = nullptr;
    QPushButton* Cancelbtn = nullptr;
    QFrame* RzPanel2 = nullptr;
    QGroupBox* RzGroupBox3 = nullptr;
    QLabel* toplabel = nullptr;
    QLabel* countlabel = nullptr; // how many of the rows have a level, kept up to date
    QLabel* examlabel = nullptr;  // the exam turn being entered
    DBGrid* DBTable = nullptr;
    ScoreTable* ABSTable = nullptr; // opened by the first rebuild

    static QStringList gridTitles(bool groupEntry);
    static QStringList hiddenFields(bool groupEntry);

    void scorepro();
    void filcombo();
    // Keys 1 to 4 in the grid: that level for the current row, as its click would; the row stays.
    void levelKey(int level);
    static QString countText(int done, int rows);

public slots:
    void DBTableBoolClick(int row, int column, const QString& field, bool value);
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void chapbtnClick();
    void CancelbtnClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSentencePanel();
    void buildSentenceBoxes();
    void buildGridPanel();
    void wireHandlers();
    void FormShow();
    QList<QComboBox*> boxes() const;
    void showRowSentences();
    void boxEdited(int box, const QString& text);
    void rowChanged(int previous);
    void postRow();
    void showCount();
    bool m_ready = false; // the grid holds the rows of the current selection
    QString m_listedFor;  // grade and course whose sentences the boxes list
};
