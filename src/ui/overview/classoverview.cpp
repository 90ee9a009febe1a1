/*
 * Builds the class overview window and feeds its tabs, the printed summary and the spreadsheet
 * from one class matrix held by the model. setClass only notes which class is meant; showing the
 * window runs FormShow, which drops the old replace plan and calls overviewpro to load the matrix
 * and refresh what hangs on it. The chart is drawn lazily, when its tab is in front and the data
 * has changed since the last drawing. Changes to the store start from openScore or from a preview
 * followed by replacepro, and both read the class anew once something was saved.
 */
#include "ui/overview/classoverview.h"

#include "data/common/apperror.h"
#include "data/common/examturn.h"
#include "data/common/persiantext.h"
#include "data/entry/completion.h"
#include "data/export/xlsx.h"
#include "data/overview/summary.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"
#include "ui/common/forms.h"
#include "ui/common/guard.h"
#include "ui/common/handoff.h"
#include "ui/common/images.h"
#include "ui/common/modal.h"
#include "ui/common/polish.h"
#include "ui/common/uiport.h"
#include "ui/common/wholestore.h"
#include "ui/overview/levelchart.h"
#include "ui/overview/matrixmodel.h"
#include "ui/overview/schooloverview.h"
#include "ui/overview/trendtab.h"
#include "ui/report/preview.h"
#include "ui/scores/inputscore.h"

#include <QChartView> // the type only: its code is in the chart module
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Takes qsizetype so that container sizes go in without a cast; callers with zero-based positions
// add 1 themselves.
QString digits(qsizetype n)
{
    return completion::persianDigits(QString::number(n));
}

// While another copy of the program holds the store this one only shows and prints.
QString onlyReadText()
{
    // One wording for the errors thrown by the double click and by replacepro and for the label
    // previewpro shows.
    return QStringLiteral(
        "این فایل اطلاعات در نسخه دیگری از برنامه باز است؛ در این برنامه فقط دیدن و چاپ ممکن است و چیزی تغییر نمی کند.");
}

// A file name from a class and turn, without the characters file systems refuse.
QString fileName(QString name)
{
    // Static, so the pattern is compiled once. It covers the reserved punctuation and the control
    // characters 0 to 31.
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    // Each refused character becomes its own hyphen, and only then are the ends trimmed and runs
    // of spaces closed up: " A/B:  1" gives "A-B- 1". A tab is a control character, so it turns
    // into a hyphen and not into a space. Callers append the extension afterwards.
    return name.replace(refused, QStringLiteral("-")).simplified();
}

QString documentsFolder()
{
    // Qt gives an empty string when it cannot determine the location; the home folder then stands
    // in, so the save dialog still starts at a real path.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// The registers the score window reads, given back as they were when the overview is done with it.
class SavedHandoff {
public:
    // Copies the three registers at construction; the caller may overwrite them freely for as long
    // as this object lives.
    SavedHandoff()
        : m_class(handoff->selectedstr), m_pick(handoff->selectedstr2), m_group(handoff->groupEntry)
    {
    }
    // Restoring in the destructor covers a normal end of the scope and an exception thrown out of
    // the score window alike.
    ~SavedHandoff()
    {
        handoff->selectedstr = m_class;
        handoff->selectedstr2 = m_pick;
        handoff->groupEntry = m_group;
    }
    // Not copyable: a second object would write the same registers back once more, at a later
    // moment, over whatever had been set in between.
    SavedHandoff(const SavedHandoff&) = delete;
    SavedHandoff& operator=(const SavedHandoff&) = delete;

private:
    QStringList m_class, m_pick;
    bool m_group;
};

// What the matrix's colours and its dot mean, in a line under it.
QString legendText()
{
    // A template with two places, %1 for the cell's colour and %2 for its caption; arg() returns a
    // new string, so the same template serves all the swatches.
    const QString swatch = QStringLiteral(
        "<td bgcolor=\"%1\" width=\"16\" style=\"border: 1px solid #7a8a9a;\">&nbsp;</td><td>&nbsp;%2&nbsp;&nbsp;&nbsp;&nbsp;</td>");
    QString cells;
    // Counts down, so in this right-to-left table the highest level stands at the right and level
    // 1 further left; colour 0, for no level, follows after the loop.
    for (int level = overview::Levels; level >= 1; --level)
        cells += swatch.arg(overview::levelColour(level).name(), overview::levelName(level));
    cells += swatch.arg(overview::levelColour(0).name(), QStringLiteral("بدون سطح"));
    cells += swatch.arg(MatrixModel::notStartedColour().name(),
                        QStringLiteral("بدون سطح، پیش از نخستین سطح کلاس"));
    cells += QStringLiteral("<td style=\"color:#1f3a93;\">●</td><td>&nbsp;توصیف دارد</td>");
    return QStringLiteral(
               "<table dir=\"rtl\" cellspacing=\"0\" cellpadding=\"1\" style=\"border-collapse: collapse;\"><tr>%1</tr></table>")
        .arg(cells);
}

// The matrix with its legend under it.
QWidget* matrixPage(QTableView* matrix)
{
    // The page takes the matrix's present parent, which has to be read before the matrix itself is
    // moved into the page below.
    auto* page = new QWidget(matrix->parentWidget());
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    matrix->setParent(page);
    // The stretch of 1 gives spare height to the matrix, while the legend keeps the height of its
    // text.
    column->addWidget(matrix, 1);
    auto* legend = new QLabel(legendText(), page);
    legend->setObjectName(QStringLiteral("legend"));
    legend->setTextFormat(Qt::RichText);
    legend->setContentsMargins(4, 0, 4, 2);
    column->addWidget(legend);
    return page;
}

} // namespace

ClassOverviewDialog::ClassOverviewDialog(QWidget* parent) : QDialog(parent)
{
    // As high as a 1280 x 720 screen with a taskbar leaves room for.
    polish::setUpWindow(this, {.objectName = QStringLiteral("ClassOverviewDialog"),
                               .title = QStringLiteral("نمای کلی کلاس"),
                               .sizing = polish::WindowSetUp::Sizing::Fitted,
                               .size = QSize(1040, 640),
                               .font = polish::windowFont()});
    // The order matters: the layout and the handlers use the widget pointers directly, and these
    // are null until buildControls has run.
    buildControls();
    buildLayout();
    wireHandlers();
}

// The heading, the three tabs, the buttons under them and the school view they open.
void ClassOverviewDialog::buildControls()
{
    toplabel = polish::headingLabel(this);
    // Has to exist before the build functions below run, because they use it as the parent of
    // their pages.
    tabs = new QTabWidget(this);
    tabs->addTab(buildMatrix(), QStringLiteral("جدول سطح ها"));
    tabs->addTab(buildChartPage(), QStringLiteral("نمودار سطح ها"));
    tabs->addTab(buildSentencePage(), QStringLiteral("بازخوانی توصیف ها"));
    trendtab = new TrendTab(tabs);
    tabs->addTab(trendtab, QStringLiteral("روند نوبت ها"));

    printbtn = new QPushButton(images::icon(images::Print), QStringLiteral("چاپ خلاصه"), this);
    printbtn->setToolTip(QStringLiteral("خلاصه کلاس در یک صفحه A4: جدول و نمودار سطح ها، برای چاپ یا PDF"));
    xlsxbtn = new QPushButton(QStringLiteral("خروجی اکسل کلاس"), this);
    schoolbtn = new QPushButton(QStringLiteral("نمای کلی مدرسه"), this);
    closebtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("بستن"), this);
    polish::bottomRowButtons({printbtn, xlsxbtn, schoolbtn, closebtn});
    // Made once and kept for the life of this window, which owns it as its parent; the school
    // button only shows it.
    schoolfrm = new SchoolOverviewDialog(this);
}

QWidget* ClassOverviewDialog::buildMatrix()
{
    // The view takes ownership of neither its model nor its delegate, so both get a parent here:
    // the dialog for the model, the matrix for the delegate.
    model = new MatrixModel(this);
    matrix = new QTableView(tabs);
    matrix->setObjectName(QStringLiteral("matrix"));
    matrix->setModel(model);
    matrix->setItemDelegate(new MatrixDelegate(matrix));
    matrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    matrix->setSelectionMode(QAbstractItemView::SingleSelection);
    matrix->horizontalHeader()->setDefaultSectionSize(66);
    matrix->horizontalHeader()->setFixedHeight(44);
    matrix->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    matrix->verticalHeader()->setDefaultSectionSize(24);
    matrix->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    matrix->setToolTip(QStringLiteral("دوبار کلیک روی یک خانه: ورود نمرات آن درس برای آن دانش آموز"));
    new FrozenColumns(matrix, overview::Levels + 1);
    return matrixPage(matrix);
}

// In a scroll area: a grade of many courses needs more height than a small screen gives.
QWidget* ClassOverviewDialog::buildChartPage()
{
    chartPage = new QScrollArea(tabs);
    // The view fills the page while there is room. Once the minimum height that showChart sets is
    // larger than the page, the page scrolls and the chart is not squeezed.
    chartPage->setWidgetResizable(true);
    chartPage->setFrameShape(QFrame::NoFrame);
    chartView = levelchart::makeView(chartPage);
    if (chartView) {
        chartView->setObjectName(QStringLiteral("chartView"));
        chartView->setRenderHint(QPainter::Antialiasing);
        chartPage->setWidget(chartView);
    }
    return chartPage;
}

// The used sentences on one side; find, replace and the changes they make on the other.
QWidget* ClassOverviewDialog::buildSentencePage()
{
    // A splitter takes in children made with it as parent, in the order they are made: the tree
    // becomes index 0 and the right side index 1, which the stretch factors at the end rely on.
    auto* page = new QSplitter(Qt::Horizontal, tabs);
    sentences = new QTreeWidget(page);
    sentences->setObjectName(QStringLiteral("sentences"));
    sentences->setHeaderLabels(
        {QStringLiteral("توصیف / دانش آموز"), QStringLiteral("درس"), QStringLiteral("تعداد")});
    sentences->setColumnWidth(0, 300);
    sentences->setToolTip(QStringLiteral("هر توصیف یک بار، با شمار به کار رفتنش؛ با کلیک در جستجو می نشیند"));

    auto* right = new QWidget(page);
    auto* box = new QGroupBox(QStringLiteral("جستجو و جایگزینی در توصیف های کلاس"), right);
    findedit = new QLineEdit(box);
    findedit->setObjectName(QStringLiteral("findedit"));
    replaceedit = new QLineEdit(box);
    replaceedit->setObjectName(QStringLiteral("replaceedit"));
    // The limit holds for the typed texts only. A replaced sentence can still grow past it:
    // putting 20 characters in place of 3 adds 17 to what was there, hence the length checks in
    // previewpro and replacepro.
    findedit->setMaxLength(overview::sentenceWidth());
    replaceedit->setMaxLength(overview::sentenceWidth());
    // Read only when the replacement is carried out, so ticking it after a preview leaves that
    // preview standing.
    cataloguebox = new QCheckBox(QStringLiteral("اصلاح همان توصیف در فهرست موارد توصیفی"), box);
    previewbtn = new QPushButton(QStringLiteral("پیش نمایش تغییرات"), box);
    replacebtn = new QPushButton(QStringLiteral("جایگزینی"), box);
    // Only previewpro enables this button, after it has made a plan that can be carried out.
    replacebtn->setEnabled(false);
    // In a dialog, Enter in a line edit presses an auto-default button; this keeps Enter in the
    // two edits from setting off a preview or a replacement.
    for (QPushButton* b : {previewbtn, replacebtn})
        b->setAutoDefault(false);
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("متن :"), findedit);
    form->addRow(QStringLiteral("جایگزین :"), replaceedit);
    form->addRow(cataloguebox);
    auto* row = new QHBoxLayout();
    row->addWidget(previewbtn);
    row->addWidget(replacebtn);
    row->addStretch(1);
    form->addRow(row);

    changeslabel = new QLabel(right);
    changeslabel->setObjectName(QStringLiteral("changeslabel"));
    changeslabel->setWordWrap(true);
    changes = new QTableWidget(0, 5, right);
    changes->setObjectName(QStringLiteral("changes"));
    changes->setHorizontalHeaderLabels({QStringLiteral("دانش آموز"), QStringLiteral("درس"),
                                        QStringLiteral("توصیف"), QStringLiteral("پیش از"),
                                        QStringLiteral("پس از")});
    changes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    changes->verticalHeader()->setVisible(false);
    // The sentence before and after share the room and wrap, so that both stay readable whole.
    changes->setWordWrap(true);
    for (int col = 0; col < 3; ++col)
        changes->horizontalHeader()->setSectionResizeMode(col, QHeaderView::ResizeToContents);
    for (int col = 3; col < 5; ++col)
        changes->horizontalHeader()->setSectionResizeMode(col, QHeaderView::Stretch);
    auto* v = new QVBoxLayout(right);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(box);
    v->addWidget(changeslabel);
    v->addWidget(changes, 1);
    page->setStretchFactor(0, 1);
    page->setStretchFactor(1, 1);
    return page;
}

void ClassOverviewDialog::buildLayout()
{
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(printbtn);
    buttons->addWidget(xlsxbtn);
    buttons->addWidget(schoolbtn);
    buttons->addStretch(1);
    buttons->addWidget(closebtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toplabel);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
}

// Qt does not support exceptions leaving a slot, so handlers that may throw are connected through
// connectGuarded; plain connect is kept for those that only touch widgets or close the window.
void ClassOverviewDialog::wireHandlers()
{
    connectGuarded(matrix, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const int pupil = model->pupilAt(index), course = model->courseAt(index);
        // The test for a negative pupil comes first and short-circuits, so the matrix is not asked
        // for a negative row. Cells that are not present have no scores to open.
        if (pupil < 0 || !model->matrix().at(pupil, course).present)
            return;
        // Thrown before openScore, so neither the registers nor the score window are touched in a
        // read-only store.
        if (store::readOnly())
            throw AppError(onlyReadText());
        openScore(pupil, course);
    });
    // The chart is redrawn only if the data changed since it was last drawn, whereas the trend tab
    // is asked to load at each switch to it.
    connectGuarded(tabs, &QTabWidget::currentChanged, this, [this](int) {
        if (tabs->currentWidget() == chartPage && m_chartStale)
            showChart();
        if (tabs->currentWidget() == trendtab)
            trendtab->load();
    });
    // Only the sentence rows at the top level fill the search; the rows under them, one for each
    // use, have a parent and are ignored. Setting a different text fires textChanged, which also
    // disables the replace button.
    connect(sentences, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item && !item->parent())
            findedit->setText(item->data(0, Qt::UserRole).toString());
    });
    // A changed text asks for a new preview before anything is replaced.
    for (QLineEdit* e : {findedit, replaceedit})
        connect(e, &QLineEdit::textChanged, this, [this] { replacebtn->setEnabled(false); });
    connectGuarded(previewbtn, &QPushButton::clicked, this, [this] { previewpro(); });
    connectGuarded(replacebtn, &QPushButton::clicked, this, [this] { replacepro(); });
    connectGuarded(printbtn, &QPushButton::clicked, this, [this] { printSummary(); });
    connectGuarded(xlsxbtn, &QPushButton::clicked, this, [this] { exportClassXlsx(); });
    connectGuarded(schoolbtn, &QPushButton::clicked, this, [this] { schoolfrm->showSchool(); });
    connect(closebtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Stores the texts and reads nothing; the class is loaded when the window is next shown. The codes
// may carry spaces, which is why later uses trim them or pass them through sql::code.
void ClassOverviewDialog::setClass(const QString& grade, const QString& classCode, const QString& gradeName,
                                   const QString& className)
{
    m_grade = grade;
    m_classCode = classCode;
    m_gradeName = gradeName;
    m_className = className;
}

void ClassOverviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They must not reload the class or throw away a preview the user is still checking.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

// A plan refers to pupils and courses by their position in the matrix it was made from, so it and
// its table are dropped before overviewpro loads another class. The find and replace texts stay as
// they were typed.
void ClassOverviewDialog::FormShow()
{
    m_plan.clear();
    changes->setRowCount(0);
    changeslabel->clear();
    replacebtn->setEnabled(false);
    overviewpro();
    matrix->setFocus();
}

// Uses m_exam, so it gives the right turn only after overviewpro has set it.
QString ClassOverviewDialog::title() const
{
    return QStringLiteral("کلاس %1 - پایه %2 - %3")
        .arg(persian::classLabel(m_className, m_classCode), m_gradeName, examturn::name(m_exam));
}

void ClassOverviewDialog::overviewpro()
{
    // Taken first, since both the heading and the loading below depend on the turn.
    m_exam = handoff->examTurn();
    toplabel->setText(title());
    // Stays empty when the grade or class code is blank, and is still handed to the model, so the
    // previous class does not remain on the screen.
    overview::ClassMatrix m;
    // An empty class list leaves no class to show.
    if (!m_classCode.trimmed().isEmpty() && !m_grade.trimmed().isEmpty())
        m = overview::loadMatrix(sql::code(m_grade).toInt(), sql::code(m_classCode).toInt(), m_exam);
    // Must come before showSentences and showChart, which read the matrix back from the model; the
    // local one is moved from and not used again.
    model->setMatrix(std::move(m));
    // The trend is of every turn: its pages name the class only.
    trendtab->setClass(sql::code(m_grade).toInt(), sql::code(m_classCode).toInt(),
                       QStringLiteral("کلاس %1 (%2) - پایه %3")
                           .arg(m_className.trimmed(), m_classCode.trimmed(), m_gradeName));
    showSentences();
    // Set on every reading, so a chart whose tab is hidden is redrawn when the user turns to it;
    // if it is in front, showChart runs at once and clears the flag.
    m_chartStale = true;
    if (tabs->currentWidget() == chartPage)
        showChart();
}

void ClassOverviewDialog::showChart()
{
    const QList<levelchart::Bar> bars = levelchart::classBars(model->matrix());
    QChart* chart = levelchart::make(bars, QStringLiteral("سطح های کلاس در هر درس"));
    // The height follows the number of courses, one bar for each, and is what makes the
    // surrounding page scroll.
    chartView->setMinimumHeight(int(levelchart::neededHeight(int(bars.size()))));
    levelchart::show(chartView, chart);
    // Cleared last: if an earlier step throws, the chart still counts as stale and the next switch
    // to the tab tries again.
    m_chartStale = false;
}

void ClassOverviewDialog::showSentences()
{
    const overview::ClassMatrix& m = model->matrix();
    // Deletes the old rows. The new items need no further call, because an item made with a tree
    // or another item as parent inserts itself and is owned by it.
    sentences->clear();
    for (const overview::SentenceGroup& g : overview::usedSentences(m)) {
        auto* top = new QTreeWidgetItem(sentences, {g.text, QString(), digits(g.uses.size())});
        // The bare sentence for the click handler, which puts it into the search edit. A sentence
        // used by three pupils gives one such row with the count 3 and three rows under it; slots
        // count from 0, so slot 0 is shown as 1.
        top->setData(0, Qt::UserRole, g.text);
        top->setToolTip(0, g.text);
        for (const overview::SentenceUse& use : g.uses)
            new QTreeWidgetItem(top, {m.pupils.at(use.pupil).name(), m.courses.at(use.course).name,
                                      QStringLiteral("توصیف %1").arg(digits(use.slot + 1))});
    }
}

// pupil and course are positions in the loaded matrix and are not checked here: the caller passes
// a cell that exists.
void ClassOverviewDialog::openScore(int pupil, int course)
{
    const overview::ClassMatrix& m = model->matrix();
    const overview::Course c = m.courses.at(course);
    const qint64 code = m.pupils.at(pupil).code;
    int result = QDialog::Rejected;
    {
        // Lives only in this block, so the registers are back to their former values before the
        // class is read again below.
        SavedHandoff saved;
        // The class, the course and the group flag have to be in place before the score window is
        // started on the pupil, since it works from these registers.
        handoff->chooseClass({m_grade, m_classCode, m_gradeName, m_className});
        handoff->chooseCourse(QString::number(c.code), c.name);
        handoff->groupEntry = true;
        inputscorefrm->startAtPupil(QString::number(code));
        result = showModal(inputscorefrm);
    }
    // Only an accepted window leads to a new reading; after a cancelled one the matrix and its
    // cursor are left alone.
    if (result == QDialog::Accepted) {
        overviewpro();
        // Made after the reload, because an index taken earlier need not survive a new matrix in
        // the model.
        const QModelIndex at = model->index(pupil, course);
        matrix->setCurrentIndex(at);
    }
}

// Works out the plan from the loaded matrix without writing to the store, then fills the table,
// the message and the state of the replace button from it. replacepro carries out this stored plan
// and does not read the edits again.
void ClassOverviewDialog::previewpro()
{
    const overview::ClassMatrix& m = model->matrix();
    m_plan = overview::planReplace(m, findedit->text(), replaceedit->text());
    changes->setRowCount(int(m_plan.size()));
    int over = 0;
    for (int r = 0; r < m_plan.size(); ++r) {
        const overview::Change& c = m_plan.at(r);
        // The order has to match the five column headings set in buildSentencePage.
        const QStringList cells = {m.pupils.at(c.use.pupil).name(), m.courses.at(c.use.course).name,
                                   digits(c.use.slot + 1), c.before, c.after};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells.at(col));
            item->setToolTip(cells.at(col));
            // All five cells of an overlong change are coloured, and the tooltip with the length
            // takes the place of the cell's text.
            if (c.tooLong()) {
                item->setBackground(QColor(0xff, 0xc0, 0xc0));
                item->setToolTip(QStringLiteral("%1 نویسه؛ بیش از %2 نویسه ذخیره نمی شود")
                                     .arg(digits(c.after.size()), digits(overview::sentenceWidth())));
            }
            changes->setItem(r, col, item);
        }
        // Counted once per change, outside the column loop, so the message gives a number of
        // sentences and not of cells.
        if (c.tooLong())
            ++over;
    }
    changes->resizeRowsToContents();
    // The first reason that applies wins: nothing found, then too long, then read-only. An empty
    // search with no changes leaves the label blank.
    if (m_plan.isEmpty())
        changeslabel->setText(findedit->text().isEmpty() ? QString()
                                                         : QStringLiteral("این متن در توصیف های کلاس نیست."));
    else if (over)
        changeslabel->setText(
            QStringLiteral("%1 توصیف پس از جایگزینی بیش از %2 نویسه می شود؛ جایگزینی انجام نمی شود.")
                .arg(digits(over), digits(overview::sentenceWidth())));
    else if (store::readOnly())
        changeslabel->setText(onlyReadText());
    else
        changeslabel->setText(QStringLiteral("%1 توصیف تغییر می کند.").arg(digits(m_plan.size())));
    // All or nothing: with 12 changes of which 2 are too long, the other 10 are not offered
    // either, and the user has to shorten the replacement and preview again.
    replacebtn->setEnabled(!m_plan.isEmpty() && over == 0 && !store::readOnly());
}

void ClassOverviewDialog::replacepro()
{
    if (m_plan.isEmpty())
        return;
    // Checked here as well as for the button, because this method is public and can be called
    // without it.
    if (store::readOnly())
        throw AppError(onlyReadText());
    const overview::ClassMatrix& m = model->matrix();
    // Comes before the question and the backup, so a plan that is refused costs the user neither.
    overview::checkLengths(m, m_plan);
    if (!ui().question(
            this,
            QStringLiteral(
                "%1 توصیف از این کلاس تغییر می کند و پیش از آن نسخه پشتیبان ساخته می شود. ادامه می دهید؟")
                .arg(digits(m_plan.size()))))
        return;
    // The backup is passed in as a function, so applyReplace decides when it is made; the result
    // carries its path.
    const overview::ReplaceResult r = overview::applyReplace(m, m_plan, cataloguebox->isChecked(),
                                                             [this] { return wholestore::makeBackup(this); });
    if (r.backup.isEmpty())
        return; // stopped while the copy was made: nothing changed, the preview stands
    // The plan describes the sentences as they were before the change, so it is cleared before the
    // class is read again; the numbers for the message are kept in r.
    m_plan.clear();
    changes->setRowCount(0);
    replacebtn->setEnabled(false);
    changeslabel->clear();
    overviewpro();
    QString text = QStringLiteral("%1 توصیف تغییر کرد.").arg(digits(r.rows));
    if (cataloguebox->isChecked())
        text += QStringLiteral("\n%1 توصیف در فهرست موارد توصیفی اصلاح شد.").arg(digits(r.catalogueRows));
    text += QStringLiteral("\nنسخه پشتیبان پیش از تغییر: %1")
                .arg(persian::isolated(QDir::toNativeSeparators(r.backup)));
    ui().message(this, text);
}

report::Document ClassOverviewDialog::summary() const
{
    const overview::ClassMatrix& m = model->matrix();
    int rows = 0, done = 0;
    for (int c = 0; c < m.courses.size(); ++c) {
        const overview::LevelCounts n = m.courseCounts(c);
        rows += n.rows();
        // counts[0] holds the rows without a level. Two courses of 30 rows with 4 and 6 such rows
        // add 26 and 24, so the heading says 50 of 60.
        done += n.rows() - n.counts[0];
    }
    const QStringList heading = {
        QStringLiteral("خلاصه وضعیت ") + title(),
        QStringLiteral("%1 دانش آموز، %2 درس؛ %3 از %4 ردیف سطح دارد")
            .arg(digits(m.pupils.size()), digits(m.courses.size()), digits(done), digits(rows)),
    };
    const QList<levelchart::Bar> bars = levelchart::classBars(m);
    // The lambda holds bars by reference, so it may be called only until summary() returns;
    // painting the chart any later would need a copy of the bars.
    return overview::summaryDocument(m, heading, [&bars](QPainter& p, const QSizeF& size) {
        levelchart::paint(p, size, bars, QStringLiteral("سطح های کلاس در هر درس"));
    });
}

// The summary is made from the matrix already loaded, not from a new reading of the store, and is
// complete before the preview opens. A class named A/B appears as A-B in the suggested file name.
void ClassOverviewDialog::printSummary()
{
    ReportPreview dialog(
        summary(),
        fileName(QStringLiteral("خلاصه کلاس %1 %2 - %3")
                     .arg(m_classCode.trimmed(), m_className.trimmed(), examturn::reportName(m_exam))) +
            QStringLiteral(".pdf"),
        this);
    dialog.setWindowTitle(QStringLiteral("پیش نمایش خلاصه کلاس"));
    showModal(&dialog);
}

void ClassOverviewDialog::exportClassXlsx()
{
    const QString suggested =
        fileName(QStringLiteral("کلاس %1 %2 - %3")
                     .arg(m_classCode.trimmed(), m_className.trimmed(), examturn::reportName(m_exam))) +
        QStringLiteral(".xlsx");
    QString file =
        ui().saveFileName(this, QStringLiteral("ذخیره کلاس به صورت اکسل"),
                          QDir(documentsFolder()).filePath(suggested), QStringLiteral("Excel (*.xlsx)"));
    // An empty name means the user cancelled, so nothing is written.
    if (file.isEmpty())
        return;
    // The ending is compared without regard to case: "a.XLSX" stays as it is, while "a.xls"
    // becomes "a.xls.xlsx".
    if (!file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        file += QLatin1String(".xlsx");
    // Writes the matrix as last loaded. The message after it is reached only if the writing did
    // not throw.
    xlsx::writeClass(file, model->matrix(), m_className);
    ui().message(
        this, QStringLiteral("فایل «%1» نوشته شد.").arg(persian::isolated(QDir::toNativeSeparators(file))));
}
