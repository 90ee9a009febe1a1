/*
 * Shows a laid-out report in a print preview and sends it to a printer or a PDF file. The preview,
 * printReport() and exportPdf() all draw from the one m_doc, so they share the same pages. Toolbar
 * actions and the page box change the view through goToPage() or the zoom calls, and showState()
 * then brings the page box, labels and enabled actions back in line with it.
 */
#include "report/preview.h"

#include "app/guard.h"
#include "app/modal.h"
#include "app/uiport.h"
#include "report/paint.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

ReportPreview::ReportPreview(report::Document doc, QString suggestedName, QWidget* parent)
    : QDialog(parent), m_doc(std::move(doc)), m_suggestedName(std::move(suggestedName)),
      m_printer(new QPrinter(QPrinter::HighResolution))
{
    setWindowTitle(QStringLiteral("پیش نمایش گزارش"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1000, 760);
    // Full page mode with zero margins puts the painter's origin at the paper's corner;
    // printReport() uses the same settings so that print and preview agree.
    m_printer->setFullPage(true);
    m_printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));

    view = new QPrintPreviewWidget(m_printer, this);
    view->setLayoutDirection(Qt::LeftToRight); // pages keep their own orientation
    // The view asks for its pages through this signal, each time it is refreshed, so m_doc has to
    // stay unchanged in the dialog for as long as the view is in use.
    connectGuarded(view, &QPrintPreviewWidget::paintRequested, this,
                   [this](QPrinter* printer) { report::paintDocument(m_doc, printer); });
    // Also covers page changes made inside the view itself, such as scrolling, which do not pass
    // through goToPage().
    connect(view, &QPrintPreviewWidget::previewChanged, this, [this] { showState(); });

    auto* bar = new QToolBar(this);
    // Makes a toolbar action whose text doubles as its tooltip. An empty key means no shortcut, as
    // for the two fit actions.
    auto add = [&](const QString& text, QStyle::StandardPixmap icon, const QKeySequence& key) {
        QAction* a = bar->addAction(style()->standardIcon(icon), text);
        a->setToolTip(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    printAction = add(QStringLiteral("چاپ"), QStyle::SP_DialogOkButton, QKeySequence::Print);
    pdfAction = add(QStringLiteral("ذخیره PDF"), QStyle::SP_DialogSaveButton, QKeySequence::Save);
    bar->addSeparator();
    firstAction = add(QStringLiteral("صفحه اول"), QStyle::SP_MediaSkipBackward, QKeySequence(Qt::CTRL | Qt::Key_Home));
    previousAction = add(QStringLiteral("صفحه قبل"), QStyle::SP_MediaSeekBackward, QKeySequence(Qt::Key_PageUp));
    pageBox = new QSpinBox(bar);
    pageBox->setAccessibleName(QStringLiteral("شماره صفحه"));
    bar->addWidget(pageBox);
    pageCountLabel = new QLabel(bar);
    bar->addWidget(pageCountLabel);
    nextAction = add(QStringLiteral("صفحه بعد"), QStyle::SP_MediaSeekForward, QKeySequence(Qt::Key_PageDown));
    lastAction = add(QStringLiteral("صفحه آخر"), QStyle::SP_MediaSkipForward, QKeySequence(Qt::CTRL | Qt::Key_End));
    bar->addSeparator();
    zoomInAction = add(QStringLiteral("بزرگ نمایی"), QStyle::SP_ArrowUp, QKeySequence::ZoomIn);
    zoomOutAction = add(QStringLiteral("کوچک نمایی"), QStyle::SP_ArrowDown, QKeySequence::ZoomOut);
    fitWidthAction = add(QStringLiteral("هم عرض پنجره"), QStyle::SP_TitleBarMaxButton, QKeySequence());
    fitPageAction = add(QStringLiteral("تمام صفحه"), QStyle::SP_TitleBarNormalButton, QKeySequence());
    zoomLabel = new QLabel(bar);
    bar->addWidget(zoomLabel);
    bar->addSeparator();
    QAction* close = add(QStringLiteral("بستن"), QStyle::SP_DialogCloseButton, QKeySequence(Qt::Key_Escape));

    connectGuarded(printAction, &QAction::triggered, this, [this] { printReport(); });
    connectGuarded(pdfAction, &QAction::triggered, this, [this] { exportPdf(); });
    connectGuarded(firstAction, &QAction::triggered, this, [this] { goToPage(1); });
    connectGuarded(previousAction, &QAction::triggered, this, [this] { goToPage(currentPage() - 1); });
    connectGuarded(nextAction, &QAction::triggered, this, [this] { goToPage(currentPage() + 1); });
    connectGuarded(lastAction, &QAction::triggered, this, [this] { goToPage(pageCount()); });
    // Acts only when the number differs from the page shown, so a value that merely repeats the
    // view's state causes no second jump.
    connectGuarded(pageBox, &QSpinBox::valueChanged, this, [this](int p) {
        if (p != currentPage())
            goToPage(p);
    });
    connectGuarded(zoomInAction, &QAction::triggered, this, [this] {
        view->zoomIn();
        showState();
    });
    connectGuarded(zoomOutAction, &QAction::triggered, this, [this] {
        view->zoomOut();
        showState();
    });
    connectGuarded(fitWidthAction, &QAction::triggered, this, [this] {
        view->fitToWidth();
        showState();
    });
    connectGuarded(fitPageAction, &QAction::triggered, this, [this] {
        view->fitInView();
        showState();
    });
    connect(close, &QAction::triggered, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(view, 1);

    // The preview opens at 100%. updatePreview() makes the view emit paintRequested, so it must
    // come after that signal is connected; the closing showState() fills in the labels and action
    // states.
    view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view->setZoomFactor(1.0);
    view->updatePreview();
    showState();
}

// QPrinter is not a QObject, so the dialog's clean-up of its children does not reach it, and the
// view does not own a printer passed to it.
ReportPreview::~ReportPreview() { delete m_printer; }

// Counts the pages of the document, not those the view has drawn, so it is right even before the
// first refresh.
int ReportPreview::pageCount() const { return int(m_doc.pages.size()); }

// 0 stands for "no page" in an empty report; otherwise pages count from 1.
int ReportPreview::currentPage() const { return pageCount() == 0 ? 0 : view->currentPage(); }

void ReportPreview::goToPage(int page)
{
    // qBound() needs its lower limit not to exceed the upper one, which 1 and 0 would break.
    if (pageCount() == 0)
        return;
    // The clamp lets callers pass a neighbour without checking: from page 1, "previous" asks for 0
    // and stays on 1; on the last of 5 pages, "next" asks for 6 and stays on 5.
    view->setCurrentPage(qBound(1, page, pageCount()));
    showState();
}

void ReportPreview::showState()
{
    const int count = pageCount();
    const bool any = count > 0;
    {
        // setRange() and setValue() can both emit valueChanged, which would lead back into
        // goToPage() while the state is being written.
        const QSignalBlocker block(pageBox);
        pageBox->setRange(any ? 1 : 0, count);
        pageBox->setValue(currentPage());
    }
    pageCountLabel->setText(QStringLiteral(" از %1 ").arg(count));
    // The zoom factor is a ratio: 1.25 is shown as 125%.
    zoomLabel->setText(QStringLiteral(" %1% ").arg(qRound(view->zoomFactor() * 100)));
    const int page = currentPage();
    // On page 3 of 3 only the backward actions stay enabled. In an empty report page and count are
    // both 0, so all four comparisons fail and navigation is off.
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
    // A separate printer, so what the user picks in the dialog does not alter the one behind the
    // preview.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    if (showModal(&dialog) != QDialog::Accepted)
        return;
    // Only an explicit page range limits the output; every other choice in the dialog prints the
    // whole document.
    if (printer.printRange() == QPrinter::PageRange)
        report::paintDocument(m_doc, &printer, printer.fromPage(), printer.toPage());
    else
        report::paintDocument(m_doc, &printer);
}

void ReportPreview::exportPdf()
{
    // The offered name is placed in the documents folder, or in the home folder when the system
    // reports none. An empty answer ends the export without writing.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString file = ui().saveFileName(this, QStringLiteral("ذخیره گزارش به صورت PDF"),
                                     QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(m_suggestedName),
                                     QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    // Adds the extension only when it is missing, in any letter case: "a.PDF" stays, "a.v2"
    // becomes "a.v2.pdf".
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QLatin1String(".pdf");
    report::writePdf(m_doc, file);
}
