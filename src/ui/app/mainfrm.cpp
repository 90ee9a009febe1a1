#include "ui/app/mainfrm.h"

#include "data/common/fonts.h"
#include "data/common/persiantext.h"
#include "data/merge/merge.h"
#include "data/store/backup.h"
#include "data/store/integrity.h"
#include "data/store/localdb.h"
#include "data/store/restore.h"
#include "data/store/storelock.h"
#include "ui/backup/restoredialog.h"
#include "ui/common/dbgrid.h"
#include "ui/common/forms.h"
#include "ui/common/gridfill.h"
#include "ui/common/guard.h"
#include "ui/common/images.h"
#include "ui/common/modal.h"
#include "ui/common/offthread.h"
#include "ui/common/polish.h"
#include "ui/common/tabchain.h"
#include "ui/common/wholestore.h"
#include "ui/extract/createdbunit.h"
#include "ui/merge/mergedialog.h"
#include "ui/merge/mergeprogress.h"
#include "ui/scores/TOSIFIEDIT.h"
#include "ui/select/kelasunit.h"
#include "ui/staff/kadredari.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlTableModel>
#include <QStandardPaths>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextBrowser>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A flat rounded panel with an optional outline and top-to-bottom gradient, painted directly
// (style sheets cost a noticeable part of the start-up).
class RoundedPanel : public QFrame {
public:
    RoundedPanel(QColor outline, QColor top, QColor bottom, QWidget* parent)
        : QFrame(parent), m_outline(outline), m_top(top), m_bottom(bottom)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_top.isValid()) {
            QLinearGradient g(0, 0, 0, height());
            g.setColorAt(0, m_top);
            g.setColorAt(1, m_bottom);
            p.setBrush(g);
        }
        p.setPen(m_outline.isValid() ? QPen(m_outline) : Qt::NoPen);
        p.drawRoundedRect(r, 6, 6);
    }

private:
    QColor m_outline, m_top, m_bottom;
};

// A toolbar command: picture above a caption that wraps onto two lines instead of being cut.
class CommandButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        if (isEnabled() &&
            (opt.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_HasFocus))) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QColor(0x7a, 0x9c, 0xc0));
            p.setBrush(QColor(255, 255, 255, (opt.state & QStyle::State_Sunken) ? 200 : 140));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        const QRect r = rect().adjusted(3, 3, -3, -3);
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        icon().paint(&p, QRect(r.center().x() - 32, r.top(), 64, 64), Qt::AlignCenter, mode);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        drawCaption(p, QRectF(r.left(), r.top() + 65, r.width(), r.bottom() - r.top() - 65));
    }

private:
    // Persian faces have tall line boxes; two caption lines are packed into the room under the
    // picture so that no caption is cut.
    void drawCaption(QPainter& p, const QRectF& box)
    {
        QTextLayout layout(text(), font());
        QTextOption o(Qt::AlignHCenter | Qt::AlignAbsolute);
        o.setWrapMode(QTextOption::WordWrap);
        o.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(o);
        layout.beginLayout();
        QList<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(box.width());
            lines << line;
        }
        layout.endLayout();
        if (lines.isEmpty())
            return;
        const qreal step = std::min<qreal>(lines.first().height(), box.height() / lines.size());
        for (int i = 0; i < lines.size(); ++i)
            lines[i].setPosition(QPointF(0, i * step - (lines[i].height() - step) / 2));
        layout.draw(&p, box.topLeft());
    }
};

const char* const kTitle = "نرم افزار تکمیل Kestrova گزارش پیشرفت تحصیلی - تربیتی";

QString closingParagraphs()
{
    const QString holder = QString::fromUtf8(KESTROVA_CARD_HOLDER).trimmed();
    const QString card = QString::fromUtf8(KESTROVA_CARD_NUMBER).trimmed();
    const QString p = QStringLiteral("<p dir=\"rtl\" class=\"nazanin\" align=\"justify\">%1</p>");
    if (holder.isEmpty() || card.isEmpty())
        return p.arg(QStringLiteral("این نرم افزار به صورت رایگان در اختیار همکاران قرار گرفته است."));
    return p.arg(
               QStringLiteral(
                   "این نرم افزار به صورت رایگان در اختیار همکاران قرار گرفته است. همکارانی که آن را سودمند یافته‌اند می توانند کمک داوطلبانه خود را به هر مبلغ به کارت بانکی به نام %1 واریز نمایند.")
                   .arg(holder.toHtmlEscaped())) +
           QStringLiteral("<p dir=\"rtl\" class=\"nazanin\"><font color=\"blue\">%1</font></p>")
               .arg(card.toHtmlEscaped());
}

} // namespace

Tmainfrm::Tmainfrm(QWidget* parent) : QWidget(parent)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("mainfrm"),
                               .title = QString::fromUtf8(kTitle),
                               .size = QSize(748, 497),
                               .flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                        Qt::WindowCloseButtonHint,
                               .font = polish::windowFont()});

    ImageList1 = images::toolbar();
    ilMenu = images::menu();

    buildCommands();
    buildExamTurn();
    buildWelcome();
    wireHandlers();
    setTabChain({R1, R2, R3});

    FormCreate();
}

// The panel of the five commands and the merge.
void Tmainfrm::buildCommands()
{
    RzPanel1 = new RoundedPanel(QColor(0x9a, 0xa9, 0xb8), QColor(), QColor(), this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setGeometry(0, 0, 748, 153);

    RzToolbar2 = new RoundedPanel(QColor(), QColor(0xfd, 0xfe, 0xfe), QColor(0xd6, 0xe2, 0xee), RzPanel1);
    RzToolbar2->setObjectName(QStringLiteral("RzToolbar2"));
    RzToolbar2->setGeometry(2, 2, 744, 104);

    RzToolButton5 = addCommand(QStringLiteral("استخراج اطلاعات دانش آموزان"), images::Extraction, 629, 111);
    edaribtn = addCommand(QStringLiteral("مشخصات کادر اداری مدرسه"), images::Staff, 506, 123);
    tosifimbtn = addCommand(QStringLiteral("اضافه نمودن موارد توصیفی"), images::Catalogue, 394, 112);
    inputscorebtn = addCommand(QStringLiteral("ورود نمرات"), images::ScoreEntry, 271, 123);
    exportbtn = addCommand(QStringLiteral("خروجی Kestrova"), images::Report, 154, 117);
    mergebtn = addCommand(QStringLiteral("ادغام اطلاعات معلمان"), -1, 34, 117);
    mergebtn->setIcon(images::merge());
    mergebtn->setToolTip(QStringLiteral("اطلاعات وارد شده در نسخه یک معلم دیگر را به این فایل می افزاید"));

    // Beside the exam turn, under the merge: what the head does with the store's copies.
    headbtn = new QToolButton(RzPanel1);
    headbtn->setObjectName(QStringLiteral("headbtn"));
    headbtn->setText(QStringLiteral("نسخه ها و پشتیبان"));
    headbtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    headbtn->setPopupMode(QToolButton::InstantPopup);
    headbtn->setGeometry(8, 126, 150, 24);
    auto* menu = new QMenu(headbtn);
    handoutAction = menu->addAction(QStringLiteral("ساخت نسخه برای معلم..."));
    handoutAction->setToolTip(QStringLiteral(
        "فایل اطلاعات را برای یک معلم می نویسد؛ ادغام بعدی آن تغییرات معلم را از تغییرات همین فایل جدا می کند"));
    restoreAction = menu->addAction(QStringLiteral("بازگردانی از نسخه پشتیبان..."));
    headbtn->setMenu(menu);
}

void Tmainfrm::buildExamTurn()
{
    RzLabel5 = new QLabel(QStringLiteral("انتخاب نوبت امتحانی :"), RzPanel1);
    RzLabel5->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    RzLabel5->setGeometry(737 - 120, 132, 120, 17);
    R1 = new QRadioButton(QStringLiteral("نوبت اول"), RzPanel1);
    R2 = new QRadioButton(QStringLiteral("نوبت دوم"), RzPanel1);
    R3 = new QRadioButton(QStringLiteral("نوبت تابستان"), RzPanel1);
    R1->setGeometry(557, 132, 58, 17);
    R2->setGeometry(443, 132, 100, 17);
    R3->setGeometry(305, 132, 120, 17);
    R1->setChecked(true);
}

void Tmainfrm::buildWelcome()
{
    Panel = new QTextBrowser(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setGeometry(0, 153, 748, 344);
    Panel->setOpenLinks(false);
    // The text is always taller than the panel: with the bar there from the start the document is
    // laid out once, at its final width.
    Panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The base font of the view; the page's own style sheet picks its faces for the text.
    QFont pf(fonts::tahoma());
    pf.setPixelSize(17);
    Panel->setFont(pf);
    Panel->setHtml(welcomeHtml());
}

void Tmainfrm::wireHandlers()
{
    connectGuarded(RzToolButton5, &QToolButton::clicked, this, [this] { RzToolButton5Click(); });
    connectGuarded(edaribtn, &QToolButton::clicked, this, [this] { edaribtnClick(); });
    connectGuarded(tosifimbtn, &QToolButton::clicked, this, [this] { tosifimbtnClick(); });
    connectGuarded(inputscorebtn, &QToolButton::clicked, this, [this] { inputscorebtnClick(); });
    connectGuarded(exportbtn, &QToolButton::clicked, this, [this] { exportbtnClick(); });
    connectGuarded(mergebtn, &QToolButton::clicked, this, [this] { mergebtnClick(); });
    connectGuarded(handoutAction, &QAction::triggered, this, [this] { handoutClick(); });
    connectGuarded(restoreAction, &QAction::triggered, this, [this] { restoreClick(); });
}

QToolButton* Tmainfrm::addCommand(const QString& caption, int image, int left, int width)
{
    auto* b = new CommandButton(RzToolbar2);
    b->setText(caption);
    b->setIcon(ImageList1.value(image));
    b->setIconSize(QSize(64, 64));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setGeometry(left - 2, 2, width, 99);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QString Tmainfrm::welcomeHtml()
{
    const QString nazanin = fonts::nazanin();
    const QString titr = fonts::titr();
    // One family where the face has every letter of the text: a list of families makes Qt gather
    // the whole fallback list as it loads the face. The titles' face has no Latin letters; they
    // come from an installed Times-like face, named as installed (an alias such as "Times" costs
    // a failed look-up and a fontconfig substitution for every size and weight).
    QString html;
    html +=
        QStringLiteral(
            "<html><head><style>body { font-family: '%1'; }.nazanin { font-family: '%1'; }.titr { font-family: '%2', '%3'; }</style></head><body dir=\"rtl\"><div align=\"justify\" dir=\"rtl\">")
            .arg(nazanin, titr, fonts::times());
    html += QStringLiteral("<h3 align=\"center\" class=\"titr\" dir=\"rtl\">%1</h3>")
                .arg(QString::fromUtf8(kTitle));
    html += QStringLiteral(
        "<p dir=\"rtl\" class=\"titr\" align=\"justify\"><font color=\"red\" size=\"3\">این نرم افزار جهت تسریع در کار همکاران مقطع ابتدایی و تکمیل Kestrova گزارش پیشرفت تحصیلی - تربیتی تهیه شده است.</font></p>");
    html += QStringLiteral(
        "<p dir=\"rtl\" class=\"titr\"><font color=\"red\" size=\"3\"><b>توجه :</b></font></p>");
    html += QStringLiteral("<p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p>");
    const QString blue = QStringLiteral(
        "<p dir=\"rtl\" class=\"nazanin\" align=\"justify\"><font color=\"blue\">%1</font></p>");
    html += blue.arg(QStringLiteral(
        "مدیر مدرسه و یا معاون اجرایی پس از اجرای برنامه در کنار  برنامه توصیفی ابتدایی اقدام به استخراج اطلاعات لازم برنامه از سیستم توصیفی نماید بعد از این مرحله می توانید به ازای هر یک از معلمان یک نسخه از برنامه را در اختیارشان قرار دهید. این برنامه اطلاعات را در داخل فایلی جانبی به عنوان"));
    html += blue.arg(QStringLiteral("Kestrova.abs"));
    html += blue.arg(QStringLiteral(
        "ذخیره می کند که باید همراه برنامه به همکاران ارائه شود. اطلاعات وارد این فایل می گردد پس این فایل به هیچ وجه حذف و یا از برنامه اصلی جدانشود."));
    for (int i = 0; i < 5; ++i)
        html += QStringLiteral("<p dir=\"rtl\" class=\"nazanin\"> . </p>");
    html += closingParagraphs();
    html += QStringLiteral("</div></body></html>");
    return html;
}

void Tmainfrm::FormCreate()
{
    selectedstr.clear();
    selectedstr2.clear();
    sals = QStringLiteral("96");
    // A store that another running copy holds is only read here: two copies registering the same
    // rows would undo each other's work.
    // A file in the lock's way that no running copy holds is taken over only when the user says so.
    const store::ClaimResult claim =
        store::claimStore([](const QString& question) { return ui().question(nullptr, question); });
    const bool readOnly = claim.claim == store::Claim::HeldElsewhere || claim.claim == store::Claim::Leftover;
    store::setReadOnly(readOnly);
    if (readOnly) {
        setWindowTitle(QString::fromUtf8(kTitle) + QStringLiteral(" (فقط خواندنی)"));
        if (const QString text = store::claimText(claim); !text.isEmpty())
            ui().message(nullptr, text);
    }
    if (const std::optional<QString> failure = store::openOrCreate())
        ui().error(nullptr, *failure);
    else
        m_checkDue = true;
}

void Tmainfrm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Queued: it runs once this first paint is on the screen.
    if (!std::exchange(m_painted, true))
        QTimer::singleShot(0, this, [this] { guarded([this] { afterFirstPaint(); }); });
}

// What the first paint does not need: the store's check, and the merge's copies that an earlier
// run left in the temporary folder (a merge removes them again before it makes its own).
void Tmainfrm::afterFirstPaint()
{
    if (m_checkDue)
        startStoreCheck();
    merge::removeLeftoverCopies();
}

void Tmainfrm::startStoreCheck()
{
    m_checkDue = false;
    m_check = std::async(std::launch::async, integrity::checkStore);
    m_checkPoll = new QTimer(this);
    m_checkPoll->setInterval(20);
    connect(m_checkPoll, &QTimer::timeout, this, [this] {
        if (m_check.valid() && m_check.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            guarded([this] { settleStoreCheck(); });
    });
    m_checkPoll->start();
}

void Tmainfrm::settleStoreCheck()
{
    if (m_checkPoll)
        m_checkPoll->stop();
    if (!m_check.valid())
        return;
    const integrity::Settled settled = wholestore::settle(this, m_check.get());
    // Only damage changes what is offered; the answer may come while a command's own work runs.
    if (integrity::damaged())
        enableCommands();
    if (settled.text.isEmpty())
        return;
    if (integrity::damaged())
        ui().error(this, settled.text);
    else
        ui().message(this, settled.text);
}

bool Tmainfrm::awaitStoreCheck()
{
    if (m_checkDue)
        startStoreCheck();
    if (m_check.valid()) {
        // A command clicked while the check runs waits for it with the window answering; stopped,
        // the command is not begun and the check goes on.
        if (m_check.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
            !offthread::run(
                this, QStringLiteral("بررسی فایل اطلاعات"),
                QStringLiteral("بررسی سالم بودن فایل اطلاعات ..."),
                [this](Progress& progress) {
                    while (m_check.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                        progress.check();
                },
                offthread::Store::None))
            return false;
        settleStoreCheck();
    }
    return !integrity::damaged();
}

void Tmainfrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void Tmainfrm::FormShow()
{
    enableCommands();
}

void Tmainfrm::enableCommands()
{
    // A damaged store is neither read nor written: a smaller school would be taken for the whole.
    const bool whole = !integrity::damaged();
    const bool extracted = whole && store::tableExists(QStringLiteral("Students"));
    const bool writable = whole && !store::readOnly();
    RzToolButton5->setEnabled(writable);
    for (QToolButton* b : {edaribtn, tosifimbtn, inputscorebtn, mergebtn})
        b->setEnabled(extracted && writable);
    exportbtn->setEnabled(extracted);
    // A backup is put in place of a damaged store too, which is what it is kept for; not of a store
    // another copy holds.
    headbtn->setEnabled(store::storeClaimed());
    handoutAction->setEnabled(extracted && writable);
    restoreAction->setEnabled(store::storeClaimed());
    commandsOpen = extracted;
    explainClosedCommands(writable);
}

// A greyed command says in its tooltip why it is closed (short: a hint of one line); an open one
// keeps its own.
void Tmainfrm::explainClosedCommands(bool writable)
{
    const QString why =
        !writable
            ? QStringLiteral("این فایل در نسخه دیگری از برنامه باز است؛ این فرمان تا بسته شدن آن خاموش است.")
            : QStringLiteral(
                  "ابتدا «استخراج اطلاعات دانش آموزان» را اجرا کنید؛ این فرمان پس از آن باز می شود.");
    for (QToolButton* b : {RzToolButton5, edaribtn, tosifimbtn, inputscorebtn, exportbtn, mergebtn}) {
        const char* own = "openToolTip";
        if (!b->property(own).isValid())
            b->setProperty(own, b->toolTip());
        b->setToolTip(b->isEnabled() ? b->property(own).toString() : why);
    }
}

int Tmainfrm::examTurn() const
{
    if (R1->isChecked())
        return 1;
    if (R2->isChecked())
        return 2;
    if (R3->isChecked())
        return 3;
    return 0;
}

void Tmainfrm::filldbgridR(QSqlQueryModel* Query, DBGrid* dbtable, const QStringList& rptmp,
                           const QStringList& removelist, const QStringList& lenlist)
{
    fillGrid(Query, dbtable, rptmp, removelist, lenlist);
}

void Tmainfrm::filldbgridR2(QSqlTableModel* table, DBGrid* dbtable, const QStringList& rptmp,
                            const QStringList& removelist, const QStringList& lenlist)
{
    fillGrid(table, dbtable, rptmp, removelist, lenlist);
}

void Tmainfrm::RzToolButton5Click()
{
    if (!awaitStoreCheck())
        return;
    setCommand(Command::Extraction);
    showModal(createdbfrm);
}

void Tmainfrm::edaribtnClick()
{
    if (!awaitStoreCheck())
        return;
    setCommand(Command::Staff);
    showModal(kadredarifrm);
}

void Tmainfrm::tosifimbtnClick()
{
    if (!awaitStoreCheck())
        return;
    setCommand(Command::Catalogue);
    showModal(TOSIFIEDITfrm);
}

void Tmainfrm::inputscorebtnClick()
{
    if (!awaitStoreCheck())
        return;
    setCommand(Command::ScoreEntry);
    showModal(kelasfrm);
}

void Tmainfrm::exportbtnClick()
{
    if (!awaitStoreCheck())
        return;
    setCommand(Command::ReportOutput);
    showModal(kelasfrm);
}

void Tmainfrm::mergebtnClick()
{
    if (!awaitStoreCheck())
        return;
    const QString other = ui().openFileName(this, QStringLiteral("انتخاب فایل اطلاعات یک معلم"),
                                            QStringLiteral("Kestrova (*.abs)"));
    if (other.isEmpty())
        return;
    if (!mergeprogress)
        mergeprogress = new MergeProgressDialog(this);
    struct Hide {
        MergeProgressDialog* p;
        ~Hide() { p->finish(); }
    } hide{mergeprogress};
    QString copy;
    const auto copyNote = [&copy] {
        return copy.isEmpty() ? QString()
                              : QStringLiteral("\nنسخه پشتیبان پیش از ادغام: %1")
                                    .arg(persian::isolated(QDir::toNativeSeparators(copy)));
    };
    // A damaged index would make the merge compare with fewer rows than the store holds.
    if (!wholestore::require(this))
        return;
    try {
        // The copy of the store is made while the teacher's file is read; it is named only once the
        // merge is about to write, and removed when the merge ends without writing (before the
        // message that says why, so that nothing half-made waits on the user).
        std::optional<backup::Pending> pending;
        pending.emplace(backup::storeHoldsEntries());
        mergeprogress->begin(QStringLiteral("خواندن و بررسی فایل معلم..."));
        merge::Plan plan = merge::analyse(other, mergeprogress->keepGoing());
        mergeprogress->finish();
        if (plan.refusal) {
            pending.reset();
            ui().message(this, *plan.refusal);
            return;
        }
        if (plan.toTake == 0 && plan.conflicts.isEmpty() && plan.newSentences == 0) {
            QString text = QStringLiteral("در فایل زیر اطلاعات تازه ای برای افزودن نیست:\n%1")
                               .arg(persian::isolated(QDir::toNativeSeparators(other)));
            if (plan.refusedRows + plan.refusedSentences > 0)
                text += QStringLiteral("\n%1 ردیف نمره و %2 جمله فهرست از فایل دیگر درست نبود:\n%3")
                            .arg(persian::number(plan.refusedRows), persian::number(plan.refusedSentences),
                                 plan.refusedSamples.join(QLatin1Char('\n')));
            pending.reset();
            // What was read of a known copy is still what its next merge compares with: a second of
            // writing at a large school, with the progress window's stop.
            if (plan.origin) {
                mergeprogress->begin(QStringLiteral("ثبت آنچه از فایل معلم خوانده شد..."));
                merge::apply(plan, mergeprogress->keepGoing());
                mergeprogress->finish();
            }
            ui().message(this, text);
            return;
        }
        if (!plan.conflicts.isEmpty()) {
            MergeDialog choose(plan, this);
            if (showModal(&choose) != QDialog::Accepted)
                return;
            plan = choose.plan();
        }
        mergeprogress->begin(QStringLiteral("ساخت نسخه پشتیبان..."));
        copy = pending->finish(QDateTime::currentDateTime(), 10, mergeprogress->keepGoing());
        mergeprogress->begin(QStringLiteral("ادغام ردیف ها..."));
        const merge::Summary sum = merge::apply(plan, mergeprogress->keepGoing());
        mergeprogress->finish();
        ui().message(this, sum.text() + copyNote());
    } catch (const Stopped&) {
        mergeprogress->finish();
        ui().message(this, QStringLiteral("ادغام متوقف شد؛ فایل اطلاعات دست نخورد.") + copyNote());
    } catch (const AppError& e) {
        // A failure after the copy was made still says where the copy is.
        throw AppError(e.text() + copyNote());
    }
}

namespace {

// The copy keeps the store's name so that the program beside it opens it, so the folder offered is one
// other than the store's own: the name offered there is never the file that is open.
QString teacherCopySuggestion()
{
    const QString own = QFileInfo(store::path()).absoluteFilePath();
    for (const auto where :
         {QStandardPaths::DocumentsLocation, QStandardPaths::DesktopLocation, QStandardPaths::HomeLocation}) {
        const QString folder = QStandardPaths::writableLocation(where);
        if (folder.isEmpty() || !QDir(folder).exists())
            continue;
        const QString file = QDir(folder).absoluteFilePath(QString::fromLatin1(store::FileName));
        if (QFileInfo(file).absoluteFilePath() != own)
            return file;
    }
    return QString();
}

} // namespace

void Tmainfrm::handoutClick()
{
    const QString target = ui().saveFileName(this, QStringLiteral("ساخت نسخه برای معلم"),
                                             teacherCopySuggestion(), QStringLiteral("Kestrova (*.abs)"));
    if (target.isEmpty())
        return;
    // The copy of a large school takes seconds: written on a connection of its own, off the window's
    // thread. Stopped, nothing is left of it, in the folder or in the store.
    if (!offthread::run(
            this, QStringLiteral("ساخت نسخه برای معلم"), QStringLiteral("نوشتن نسخه معلم ..."),
            [&target](Progress& progress) {
                merge::makeTeacherCopy(target, QDateTime::currentDateTime(), progress.keepGoing());
            },
            offthread::Store::Write))
        return;
    ui().message(
        this,
        QStringLiteral(
            "نسخه معلم ساخته شد:\n%1\nآن را همراه برنامه به معلم بدهید. هنگام ادغام این نسخه، ردیف هایی که معلم تغییر نداده است جای تغییرات بعدی همین فایل را نمی گیرد.")
            .arg(persian::isolated(QDir::toNativeSeparators(target))));
}

void Tmainfrm::restoreClick()
{
    // Every backup is checked page by page before it is offered: seconds at a large school.
    QList<restore::Backup> backups;
    if (!offthread::run(
            this, QStringLiteral("بازگردانی از نسخه پشتیبان"), QStringLiteral("بررسی نسخه های پشتیبان ..."),
            [&backups](Progress& progress) { backups = restore::listBackups(&progress.stop); },
            offthread::Store::None))
        return;
    RestoreDialog choose(backups, this);
    if (showModal(&choose) != QDialog::Accepted || choose.chosen().isEmpty())
        return;
    const QString chosen = choose.chosen();
    if (!ui().question(
            this,
            QStringLiteral(
                "فایل اطلاعات کنونی با نسخه پشتیبان زیر جایگزین شود؟ پیش از آن از فایل کنونی نسخه پشتیبان گرفته می شود.\n%1")
                .arg(persian::isolated(QDir::toNativeSeparators(chosen)))))
        return;
    // The checks, the copy of the store and the writing take seconds at a large school: off the
    // window's thread. A stop is heard until the store is written; stopped, it is as it was.
    restore::Restored restored;
    try {
        restored =
            restore::restoreFrom(chosen, QDateTime::currentDateTime(),
                                 [this](bool readsStore, const std::function<void(const KeepGoing&)>& work) {
                                     if (!offthread::run(
                                             this, QStringLiteral("بازگردانی از نسخه پشتیبان"),
                                             QStringLiteral("گذاشتن نسخه پشتیبان به جای فایل اطلاعات ..."),
                                             [&work](Progress& progress) { work(progress.keepGoing()); },
                                             readsStore ? offthread::Store::Read : offthread::Store::None))
                                         throw Stopped();
                                 });
    } catch (const Stopped&) {
        return;
    }
    FormShow(); // the commands as the restored store allows them
    ui().message(this, restored.text());
}
