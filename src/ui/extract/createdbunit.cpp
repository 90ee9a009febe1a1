/*
 * Drives the extraction of a school's data into the program's store, with a window that shows
 * progress and takes a stop. Both buttons begin alike: the school code is checked, server and
 * database are set on Connection, and the connection is made under a wait cursor. The extraction
 * then checks and copies a store that holds entries, and hands the progress window to
 * extract::run() as its extract::Progress. That window serves events on the windows' own thread
 * while the run is under way, so m_running and the disabled buttons keep a second run from
 * starting meanwhile.
 */
#include "ui/extract/createdbunit.h"

#include "data/common/fonts.h"
#include "data/common/persiantext.h"
#include "data/extract/odbcsource.h"
#include "data/extract/run.h"
#include "data/extract/statements.h"
#include "data/store/backup.h"
#include "data/store/integrity.h"
#include "ui/common/forms.h"
#include "ui/common/gridfill.h"
#include "ui/common/guard.h"
#include "ui/common/handoff.h"
#include "ui/common/images.h"
#include "ui/common/polish.h"
#include "ui/common/tabchain.h"
#include "ui/common/wholestore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QFont tahoma(int pixels)
{
    QFont f(fonts::tahoma());
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

// Keeps the dialog's buttons off and the progress window up while a run goes on.
class RunScope {
public:
    RunScope(bool& running, QList<QPushButton*> buttons, ExtractionProgressDialog* progress)
        : m_running(running), m_buttons(std::move(buttons)), m_progress(progress)
    {
        // Set before start(), which already serves events: a close request handled there finds the
        // flag true and is ignored.
        m_running = true;
        for (QPushButton* b : m_buttons)
            b->setEnabled(false);
        m_progress->start();
    }
    ~RunScope()
    {
        // Runs on a normal end and on an exception alike, so a failed run cannot leave the buttons
        // dead or the dialog impossible to close.
        m_progress->hide();
        for (QPushButton* b : m_buttons)
            b->setEnabled(true);
        m_running = false;
    }

private:
    // A reference to the dialog's own flag, so the dialog must outlive the scope.
    bool& m_running;
    QList<QPushButton*> m_buttons;
    ExtractionProgressDialog* m_progress;
};

// The wait for the server shows, and ends however the connection ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // Override cursors form a stack: a copy would restore twice for one set and take away a cursor
    // set elsewhere.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

void connectBusy(extract::Source& source)
{
    BusyCursor busy;
    source.connect();
}

QString sourceDatabase(const QString& schoolCode)
{
    // The code is appended as typed: "1234" gives "Tosifi1234".
    return QStringLiteral("Tosifi") + schoolCode;
}

} // namespace

Tcreatedbfrm::Tcreatedbfrm(QWidget* parent)
    : LazyDialog(parent), Connection(std::make_unique<extract::OdbcSource>())
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("createdbfrm"),
                               .title = QStringLiteral("استخراج اطلاعات دانش اموزان از برنامه توصیفی"),
                               .size = QSize(596, 207),
                               .flags = polish::FixedDialogNoMenu,
                               .font = tahoma(11)});
}

void Tcreatedbfrm::build()
{
    buildControls();
    wireHandlers();
    setTabChain({edtservername, schoolcode, RzBitBtn1, RzBitBtn2});
    // Made once here and used again for later runs; until build() has run, m_progress is null.
    m_progress = new ExtractionProgressDialog(this);
}

void Tcreatedbfrm::buildControls()
{
    auto* outer = new QFrame(this);
    outer->setGeometry(0, 0, 596, 207);
    outer->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QFrame(outer);
    inner->setGeometry(2, 2, 592, 203);
    inner->setObjectName(QStringLiteral("gradient"));
    inner->setStyleSheet(QStringLiteral(
        "QFrame#gradient { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f7fb, stop:1 #c9d6e8); }"));

    // Positions are in the client area; the inner panel starts 2 pixels in.
    auto place = [](QWidget* w, int left, int top, int width, int height) {
        // A left of 336 becomes 334 inside the panel, which itself starts at 2, so the field
        // stands at 336 in the dialog.
        w->setGeometry(left - 2, top - 2, width, height);
    };
    RzLabel1 = new QLabel(QStringLiteral("سرور :"), inner);
    place(RzLabel1, 500, 36, 35, 13);
    RzLabel2 = new QLabel(QStringLiteral("کد مدرسه :"), inner);
    place(RzLabel2, 500, 84, 58, 13);
    for (QLabel* l : {RzLabel1, RzLabel2})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);

    edtservername = new QLineEdit(QStringLiteral(".\\sqlexpress"), inner);
    edtservername->setObjectName(QStringLiteral("edtservername"));
    place(edtservername, 336, 33, 146, 21);
    schoolcode = new QLineEdit(inner);
    schoolcode->setObjectName(QStringLiteral("schoolcode"));
    place(schoolcode, 336, 80, 146, 24);
    schoolcode->setFont(tahoma(13));
    for (QLineEdit* e : {edtservername, schoolcode}) {
        e->setLayoutDirection(Qt::LeftToRight);
        e->setAlignment(Qt::AlignCenter);
    }

    RzBitBtn1 = new QPushButton(images::icon(images::Confirm), QStringLiteral("تست اتصال"), inner);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    place(RzBitBtn1, 112, 76, 145, 30);
    RzBitBtn2 = new QPushButton(images::icon(images::Confirm), QStringLiteral("استخراج اطلاعات"), inner);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    place(RzBitBtn2, 208, 144, 161, 41);
    // Enter in a field tests the connection; the extraction, which replaces the tables, takes its own button.
    RzBitBtn1->setDefault(true);
    // The panel's style sheet stops the dialog's font from reaching its children: each gets it.
    for (QWidget* w : inner->findChildren<QWidget*>())
        if (w != schoolcode)
            w->setFont(tahoma(11));
}

void Tcreatedbfrm::wireHandlers()
{
    connectGuarded(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connectGuarded(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
}

Tcreatedbfrm::~Tcreatedbfrm() = default;

void Tcreatedbfrm::setConnection(std::unique_ptr<extract::Source> source)
{
    // The former source is destroyed here, so references taken from connection() end with it; a
    // swap during a run would pull the source from under extract::run().
    Connection = std::move(source);
}

void Tcreatedbfrm::closeEvent(QCloseEvent* event)
{
    if (m_running) // the run ends through its own progress window
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// A blank code would only reach a database named "Tosifi": the head is told which field is missing
// and put in it, rather than left with a button that seems dead.
bool Tcreatedbfrm::schoolCodeGiven()
{
    if (!extract::blankCode(schoolcode->text()))
        return true;
    ui().message(this, QStringLiteral("«کد مدرسه» خالی است: کد مدرسه را وارد کنید."));
    schoolcode->setFocus(Qt::OtherFocusReason);
    schoolcode->selectAll();
    return false;
}

// The test reaches the server typed in the field, the one a run would reach.
void Tcreatedbfrm::RzBitBtn1Click()
{
    // The slot is public and can be called without the button, so the disabled button alone would
    // not keep it out during a run.
    if (m_running || !schoolCodeGiven())
        return;
    Connection->setServer(edtservername->text());
    Connection->setDatabase(sourceDatabase(schoolcode->text()));
    connectBusy(*Connection);
    if (Connection->isOpen())
        ui().message(this, QStringLiteral("اتصال با موفقیت انجام شد."));
}

void Tcreatedbfrm::RzBitBtn2Click()
{
    if (m_running || !schoolCodeGiven())
        return;
    // Read once, so that the database name and the code given to the run stay the same even if the
    // field changes later.
    const QString code = schoolcode->text();
    Connection->setServer(edtservername->text());
    Connection->setDatabase(sourceDatabase(code));
    connectBusy(*Connection);
    // Connecting comes before the check and the backup: without an open source the work ends here,
    // with the store neither checked nor copied.
    if (!Connection->isOpen())
        return;
    // With no handoff to take sals from, "96" is used.
    const QString sals = handoff ? handoff->sals : QStringLiteral("96");
    // The run replaces the score sheet and the catalogue: what teachers entered is copied first,
    // from a store checked whole (a copy of a damaged one would be no backup).
    const bool entries = backup::storeHoldsEntries();
    // False means the user stopped the check. A damaged store leaves by AppError instead, so in
    // both cases nothing has been copied or replaced yet.
    if (entries && !wholestore::require(this))
        return;
    QString copy;
    if (entries) {
        // No path means the user stopped the copy; going on would replace the entries with no
        // backup of them.
        const std::optional<QString> made = wholestore::makeBackup(this);
        if (!made)
            return;
        copy = *made;
    }
    // Empty when the store held no entries and no copy was made; otherwise it is added to the
    // success text and to the error text alike.
    const QString copyNote = copy.isEmpty() ? QString()
                                            : QStringLiteral("\n\nنسخه پشتیبان اطلاعات پیشین: %1")
                                                  .arg(persian::isolated(QDir::toNativeSeparators(copy)));
    extract::RunReport report;
    try {
        // The scope ends with the try block, before the catch body or the success message: the
        // progress window is hidden and the buttons work again by the time the user reads the
        // outcome.
        RunScope scope(m_running, {RzBitBtn1, RzBitBtn2}, m_progress);
        report = extract::run(*Connection, sals, code, m_progress);
    } catch (const AppError& e) {
        // A run that failed may have replaced tables already, so the error also tells where the
        // copy of the earlier data lies.
        throw AppError(e.text() + copyNote);
    }
    ui().message(this, extract::successText(report, handoff && handoff->commandsOpen) + copyNote);
}

ExtractionProgressDialog::ExtractionProgressDialog(QWidget* parent) : QDialog(parent)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("ExtractionProgressDialog"),
                               .title = QStringLiteral("استخراج اطلاعات"),
                               .size = QSize(360, 120),
                               .flags = polish::FixedDialogNoMenu,
                               .modality = Qt::ApplicationModal,
                               .font = tahoma(11)});
    buildControls();
    connectGuarded(Abortbtn, &QPushButton::clicked, this, [this] { AbortbtnClick(); });
}

void ExtractionProgressDialog::buildControls()
{
    tableLabel = new QLabel(this);
    tableLabel->setGeometry(16, 14, 328, 22);
    rowsLabel = new QLabel(this);
    rowsLabel->setGeometry(16, 40, 328, 22);
    for (QLabel* l : {tableLabel, rowsLabel})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    Abortbtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("توقف"), this);
    Abortbtn->setObjectName(QStringLiteral("Abortbtn"));
    // Centred in the 360 pixel window: (360 - 150) / 2 = 105.
    Abortbtn->setGeometry(105, 74, 150, 36);
}

void ExtractionProgressDialog::start()
{
    // The same window serves run after run; a stop left from the last one would end the new one at
    // its first copied().
    m_aborted = false;
    tableLabel->clear();
    rowsLabel->clear();
    show();
    // Lets the window be painted before the copying takes the thread.
    serveEvents();
}

void ExtractionProgressDialog::beginTable(int step, const QString& table)
{
    tableLabel->setText(
        QStringLiteral("مرحله %1 از %2: جدول %3")
            .arg(persian::number(step), persian::number(extract::StepCount), persian::isolated(table)));
    // The count is set back and shown at once, without waiting for the interval that copied()
    // keeps. A stop pressed while events are served here is reported by the next copied().
    rowsLabel->setText(QStringLiteral("ردیف‌های رونوشت‌شده: %1").arg(persian::number(0)));
    serveEvents();
}

bool ExtractionProgressDialog::copied(qint64 rows)
{
    // Serving events for every row would cost more than the copy; a few times a second is enough.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With events last served at 1000 ms, calls up to 1039 leave the label as it is, and the one
    // at 1040 updates it.
    if (now - m_lastServed >= 40) {
        rowsLabel->setText(
            QStringLiteral("ردیف‌های رونوشت‌شده: %1").arg(persian::number(rows)));
        serveEvents();
    }
    // Read after events were served, so a click on the stop button handled in this very call
    // already gives false, which asks the copying to end.
    return !m_aborted;
}

void ExtractionProgressDialog::serveEvents()
{
    // Stamped before the events are handled, so the time they take counts towards the next
    // interval.
    m_lastServed = QDateTime::currentMSecsSinceEpoch();
    QCoreApplication::processEvents();
}

void ExtractionProgressDialog::AbortbtnClick()
{
    m_aborted = true;
}

void ExtractionProgressDialog::reject()
{
    // QDialog::reject() is left uncalled: it would hide the window while the copy still runs.
    // RunScope hides it when the run has ended.
    m_aborted = true;
}
