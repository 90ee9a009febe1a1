#pragma once

#include "data/extract/import.h"
#include "data/extract/source.h"

#include "ui/common/lazydialog.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class ExtractionProgressDialog;

// The source connection dialog: server and school code, the connection test, and the extraction.
class Tcreatedbfrm : public LazyDialog {
    Q_OBJECT
public:
    explicit Tcreatedbfrm(QWidget* parent = nullptr);
    ~Tcreatedbfrm() override;

    Built<QLabel> RzLabel1{this};
    Built<QLabel> RzLabel2{this};
    Built<QLineEdit> edtservername{this};
    Built<QLineEdit> schoolcode{this};
    Built<QPushButton> RzBitBtn1{this};
    Built<QPushButton> RzBitBtn2{this};

    // The source database connection; opened by the first test or run and kept open.
    extract::Source& connection() { return *Connection; }
    // Another source in its place (tests, the sample database).
    void setConnection(std::unique_ptr<extract::Source> source);

    ExtractionProgressDialog* progressWindow() const { return m_progress; }
    bool running() const { return m_running; }

public slots:
    void RzBitBtn1Click();
    void RzBitBtn2Click();

protected:
    void build() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void wireHandlers();
    std::unique_ptr<extract::Source> Connection;
    ExtractionProgressDialog* m_progress = nullptr;
    bool m_running = false;
};

// The extraction's progress: the table being filled, rows copied, and a button that stops the copy.
class ExtractionProgressDialog : public QDialog, public extract::Progress {
    Q_OBJECT
public:
    explicit ExtractionProgressDialog(QWidget* parent = nullptr);

    QLabel* tableLabel = nullptr;
    QLabel* rowsLabel = nullptr;
    QPushButton* Abortbtn = nullptr;

    void start();
    bool aborted() const { return m_aborted; }

    void beginTable(int step, const QString& table) override;
    bool copied(qint64 rows) override;

public slots:
    void AbortbtnClick();
    void reject() override; // Escape and the title-bar button stop the copy too

private:
    void buildControls();
    void serveEvents();
    bool m_aborted = false;
    qint64 m_lastServed = 0;
};
