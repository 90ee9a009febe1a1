/*
 * Shows a laid-out report in a dialog with page and zoom controls, and sends it to a printer or a
 * PDF file. The dialog owns the document, and the page widget only refers to it. Toolbar actions
 * go through goToPage() and setZoom(), which change the page widget and then call showState() to
 * bring the page box, labels and enabled buttons in line with it. Printing goes through a module
 * loaded on first use, which calls back into printPages() with the chosen range.
 */
#include "ui/report/preview.h"

#include "data/common/apperror.h"
#include "data/common/modules.h"
#include "data/common/persiantext.h"
#include "data/report/paint.h"
#include "ui/common/guard.h"
#include "ui/common/images.h"
#include "ui/common/modal.h"
#include "ui/common/polish.h"
#include "ui/common/uiport.h"
#include "ui/report/pageview.h"
#include "ui/report/printdialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLibrary>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

ReportPreview::ReportPreview(report::Document doc, QString suggestedName, QWidget* parent)
    : QDialog(parent), m_doc(std::move(doc)), m_suggestedName(std::move(suggestedName))
{
    polish::setUpWindow(this, {.title = QStringLiteral("پیش نمایش گزارش"),
                               .sizing = polish::WindowSetUp::Sizing::Fitted,
                               .size = QSize(1000, 760)});
    // PageView keeps a reference, so it must be given the member; the constructor's own parameter
    // has already been moved from.
    view = new PageView(m_doc, this);
    scroll = new QScrollArea(this);
    scroll->setWidget(view);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setBackgroundRole(QPalette::Dark);

    // The toolbar comes first because wireHandlers() connects the actions it creates, and
    // showState() below writes to its labels and page box.
    QToolBar* bar = buildToolBar();
    wireHandlers();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
    showState();
}

// Printing and PDF, page navigation, zoom and closing, in that order.
QToolBar* ReportPreview::buildToolBar()
{
    auto* bar = new QToolBar(this);
    // Shared by the whole bar; an empty key, as for the two fit actions, leaves the action without
    // a shortcut.
    auto add = [&](const QString& text, QStyle::StandardPixmap icon, const QKeySequence& key) {
        QAction* a = bar->addAction(style()->standardIcon(icon), text);
        a->setToolTip(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    printAction = add(QStringLiteral("چاپ"), QStyle::SP_FileIcon, QKeySequence::Print);
    printAction->setIcon(images::icon(images::Print));
    pdfAction = add(QStringLiteral("ذخیره PDF"), QStyle::SP_DialogSaveButton, QKeySequence::Save);
    bar->addSeparator();
    // In a right-to-left window the first page lies to the right: the arrows point the way they go.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto toStart = rtl ? QStyle::SP_MediaSkipForward : QStyle::SP_MediaSkipBackward;
    const auto toEnd = rtl ? QStyle::SP_MediaSkipBackward : QStyle::SP_MediaSkipForward;
    const auto back = rtl ? QStyle::SP_MediaSeekForward : QStyle::SP_MediaSeekBackward;
    const auto on = rtl ? QStyle::SP_MediaSeekBackward : QStyle::SP_MediaSeekForward;
    firstAction = add(QStringLiteral("صفحه اول"), toStart, QKeySequence(Qt::CTRL | Qt::Key_Home));
    previousAction = add(QStringLiteral("صفحه قبل"), back, QKeySequence(Qt::Key_PageUp));
    pageBox = new QSpinBox(bar);
    pageBox->setAccessibleName(QStringLiteral("شماره صفحه"));
    pageBox->setLocale(QLocale(QLocale::Persian, QLocale::Iran)); // Persian digits
    bar->addWidget(pageBox);
    pageCountLabel = new QLabel(bar);
    bar->addWidget(pageCountLabel);
    nextAction = add(QStringLiteral("صفحه بعد"), on, QKeySequence(Qt::Key_PageDown));
    lastAction = add(QStringLiteral("صفحه آخر"), toEnd, QKeySequence(Qt::CTRL | Qt::Key_End));
    bar->addSeparator();
    zoomInAction = add(QStringLiteral("بزرگ نمایی"), QStyle::SP_ArrowUp, QKeySequence::ZoomIn);
    zoomOutAction = add(QStringLiteral("کوچک نمایی"), QStyle::SP_ArrowDown, QKeySequence::ZoomOut);
    fitWidthAction = add(QStringLiteral("هم عرض پنجره"), QStyle::SP_TitleBarMaxButton, QKeySequence());
    fitPageAction = add(QStringLiteral("تمام صفحه"), QStyle::SP_TitleBarNormalButton, QKeySequence());
    zoomLabel = new QLabel(bar);
    bar->addWidget(zoomLabel);
    bar->addSeparator();
    closeAction = add(QStringLiteral("بستن"), QStyle::SP_DialogCloseButton, QKeySequence(Qt::Key_Escape));
    for (QAction* a : {printAction, pdfAction, closeAction})
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
}

void ReportPreview::wireHandlers()
{
    connectGuarded(printAction, &QAction::triggered, this, [this] { printReport(); });
    connectGuarded(pdfAction, &QAction::triggered, this, [this] { exportPdf(); });
    connectGuarded(firstAction, &QAction::triggered, this, [this] { goToPage(1); });
    connectGuarded(previousAction, &QAction::triggered, this, [this] { goToPage(currentPage() - 1); });
    connectGuarded(nextAction, &QAction::triggered, this, [this] { goToPage(currentPage() + 1); });
    connectGuarded(lastAction, &QAction::triggered, this, [this] { goToPage(pageCount()); });
    // Only a page other than the shown one is acted on, so a value that merely repeats the current
    // state causes no second update.
    connectGuarded(pageBox, &QSpinBox::valueChanged, this, [this](int p) {
        if (p != currentPage())
            goToPage(p);
    });
    // Zooming multiplies by a fixed factor, so one step in and one step out return to the start
    // (1.0, 1.25, 1.0), as long as PageView's limits of 0.1 and 8.0 are not reached.
    connectGuarded(zoomInAction, &QAction::triggered, this, [this] { setZoom(view->zoom() * 1.25); });
    connectGuarded(zoomOutAction, &QAction::triggered, this, [this] { setZoom(view->zoom() / 1.25); });
    // The 30 pixels cover PageView's 12-pixel border on both sides and leave 6 spare, so no
    // horizontal scrolling is needed. An 830-pixel viewport and an 800-pixel page give zoom 1.0
    // and a widget 824 pixels wide.
    connectGuarded(fitWidthAction, &QAction::triggered, this,
                   [this] { setZoom((scroll->viewport()->width() - 30) / m_doc.pageSize.width()); });
    connectGuarded(fitPageAction, &QAction::triggered, this, [this] {
        // The smaller of the two ratios is the one at which both width and height fit.
        setZoom(qMin((scroll->viewport()->width() - 30) / m_doc.pageSize.width(),
                     (scroll->viewport()->height() - 30) / m_doc.pageSize.height()));
    });
    connect(closeAction, &QAction::triggered, this, &QDialog::reject);
}

int ReportPreview::pageCount() const
{
    return int(m_doc.pages.size());
}

int ReportPreview::currentPage() const
{
    // PageView counts from 0 and this dialog from 1. A report without pages has index -1 there,
    // which becomes 0 here.
    return view->page() + 1;
}

void ReportPreview::goToPage(int page)
{
    // PageView limits the index to the existing pages, so callers may pass one before the first or
    // one past the last.
    view->setPage(page - 1);
    // Each page starts at its top-left corner, wherever the previous one was scrolled to.
    scroll->ensureVisible(0, 0);
    showState();
}

void ReportPreview::setZoom(double zoom)
{
    view->setZoom(zoom);
    showState();
}

void ReportPreview::showState()
{
    const int count = pageCount();
    const bool any = count > 0;
    {
        // setRange() and setValue() can both emit valueChanged, whose handler may call goToPage()
        // and come back into this method. The block ends with this scope, so the user's own
        // changes still get through.
        const QSignalBlocker block(pageBox);
        // Without pages the range is 0 to 0, matching the 0 that currentPage() then returns.
        pageBox->setRange(any ? 1 : 0, count);
        pageBox->setValue(currentPage());
    }
    pageCountLabel->setText(QStringLiteral(" از %1 ").arg(persian::number(count)));
    zoomLabel->setText(QStringLiteral(" ٪%1 ").arg(persian::number(qRound(view->zoom() * 100))));
    const int page = currentPage();
    firstAction->setEnabled(page > 1);
    previousAction->setEnabled(page > 1);
    nextAction->setEnabled(page < count);
    lastAction->setEnabled(page < count);
    printAction->setEnabled(any);
    pdfAction->setEnabled(any);
    pageBox->setEnabled(any);
}

void ReportPreview::printReport()
{
    // The search runs once, on the first print, and its result is kept. That includes a failed
    // one: the null pointer stays until the program restarts, and each further attempt ends in the
    // error below.
    static const printdialog::Print print = []() -> printdialog::Print {
        for (const QString& folder : modules::folders(QStringLiteral(KESTROVA_PRINT_MODULE_DIR))) {
            // Destroying a QLibrary does not unload the module, so the resolved function stays
            // valid after this local object is gone.
            QLibrary module(QDir(folder).filePath(QStringLiteral("kestrova_print")));
            if (module.load())
                return reinterpret_cast<printdialog::Print>(module.resolve("kestrovaPrint"));
        }
        return nullptr;
    }();
    if (!print)
        throw AppError(
            QStringLiteral("بخش چاپ برنامه (kestrova_print) پیدا نشد؛ برنامه را دوباره نصب کنید."));
    // The module takes plain function pointers, so the lambda can capture nothing; the dialog
    // travels as the context argument and is cast back inside. The first argument is the same
    // dialog, as parent of the print dialog.
    print(
        this, pageCount(), showModal,
        [](void* preview, QPagedPaintDevice* device, int first, int last, const QString& pdfFile) {
            static_cast<ReportPreview*>(preview)->printPages(device, first, last, pdfFile);
        },
        this);
}

void ReportPreview::printPages(QPagedPaintDevice* device, int first, int last, const QString& pdfFile)
{
    if (!pdfFile.isEmpty()) {
        // The dialog's file choice gets the program's own PDF (its text for copy and search, title,
        // language and subset names), not the bare one of Qt's printer.
        report::Document pages = m_doc;
        const int count = int(m_doc.pages.size());
        const int from = qBound(1, first, qMax(1, count));
        // A last page of 0 means up to the end, and a last page before the first is raised to it.
        // Of 10 pages, 3 to 5 gives mid(2, 3), 4 to 2 gives page 4 alone, and 8 to 0 gives pages 8
        // to 10.
        const int to = last == 0 ? count : qBound(from, last, count);
        pages.pages = m_doc.pages.mid(from - 1, to - from + 1);
        report::writePdf(pages, pdfFile);
        return;
    }
    report::paintDocument(m_doc, device, first, last);
}

void ReportPreview::exportPdf()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString file =
        ui().saveFileName(this, QStringLiteral("ذخیره گزارش به صورت PDF"),
                          QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(m_suggestedName),
                          QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    // A name typed without the extension gets it, while one ending in .PDF is left as it is.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QLatin1String(".pdf");
    report::writePdf(m_doc, file);
    ui().notice(
        this, QStringLiteral("فایل PDF ذخیره شد: %1").arg(persian::isolated(QDir::toNativeSeparators(file))));
}
