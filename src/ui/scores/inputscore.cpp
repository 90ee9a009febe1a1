#include "ui/scores/inputscore.h"

#include "data/common/apperror.h"
#include "data/common/fonts.h"
#include "data/common/persiantext.h"
#include "data/entry/catalogue.h"
#include "data/entry/completion.h"
#include "data/entry/registration.h"
#include "data/entry/scoretable.h"
#include "data/entry/sentencefilter.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"
#include "ui/common/dbgrid.h"
#include "ui/common/forms.h"
#include "ui/common/gridfill.h"
#include "ui/common/guard.h"
#include "ui/common/handoff.h"
#include "ui/common/images.h"
#include "ui/common/modal.h"
#include "ui/common/polish.h"
#include "ui/common/tabchain.h"
#include "ui/common/textlimit.h"
#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/scoreclash.h"
#include "ui/scores/sentencecompleter.h"

#include <QComboBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlRecord>
#include <utility>

namespace {

// The level (0 to 3) a key press in the grid picks: 1 to 4 on either keyboard, or none (-1).
int levelOfKey(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return -1;
    if (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_4)
        return event->key() - Qt::Key_1;
    const QString text = event->text();
    if (text.size() == 1) {
        const char16_t c = text.at(0).unicode();
        if (c >= 0x06F1 && c <= 0x06F4) // Persian digits
            return c - 0x06F1;
        if (c >= 0x0661 && c <= 0x0664) // Arabic-Indic digits
            return c - 0x0661;
    }
    return -1;
}

// The bold face of the title above the grid and of the count.
QFont labelFont()
{
    QFont bold(fonts::tahoma());
    bold.setPixelSize(13);
    bold.setBold(true);
    return bold;
}

// Display updates of the grid and the boxes stay off while the rows are written back.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QList<QWidget*> widgets) : m_widgets(std::move(widgets))
    {
        for (QWidget* w : m_widgets)
            w->setUpdatesEnabled(false);
    }
    ~UpdatesSuspended()
    {
        for (QWidget* w : m_widgets)
            w->setUpdatesEnabled(true);
    }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    QList<QWidget*> m_widgets;
};

} // namespace

Tinputscorefrm::Tinputscorefrm(QWidget* parent) : LazyDialog(parent)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("inputscorefrm"),
                               .title = QStringLiteral("ورود نمرات توصیفی دانش آموزان "),
                               .size = QSize(894, 478),
                               .flags = polish::FixedDialog,
                               .font = polish::windowFont()});
}

void Tinputscorefrm::build()
{
    buildSentencePanel();
    buildGridPanel();
    wireHandlers();
    setTabChain({DBTable, t1, t2, t3, t4, RzBitBtn2, RzBitBtn1, chapbtn, Cancelbtn});
}

// The left panel: the catalogue button, the four sentence boxes, the note, the count, registering.
void Tinputscorefrm::buildSentencePanel()
{
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setGeometry(0, 0, 329, 478);
    RzPanel1->setStyleSheet(QStringLiteral(
        "#RzPanel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfefe, stop:1 #d6e2ee); }"));

    gb3 = new QGroupBox(QStringLiteral("ورود موارد توصیفی "), RzPanel1);
    gb3->setGeometry(2, 0, 325, 263);
    RzBitBtn1 = new QPushButton(images::icon(images::Catalogue), QStringLiteral("افزودن موارد توصیفی "), gb3);
    // Below the box's title, which the Persian face makes taller than the frame leaves room for.
    RzBitBtn1->setGeometry(54, 26, 217, 62);
    RzBitBtn1->setIconSize(QSize(48, 48));
    buildSentenceBoxes();

    RzBitBtn2 = new QPushButton(images::icon(images::Confirm),
                                QStringLiteral("ذخیره موارد توصیفی و رفتن به ردیف بعدی"), gb3);
    RzBitBtn2->setGeometry(8, 218, 249, 37);
    RzBitBtn2->setIconSize(QSize(24, 24));
    fitRoomLeft();

    Label4 = new QLabel(
        QStringLiteral(
            "توجه: لطفا بعد از انتخاب هر یک از توصیف های بالا حتما کلید ذخیره\n موارد توصیفی را کلیک نمایید تا این موارد برای دانش آموز موردنظر\n ثبت شود در غیر اینصورت اطلاعات ذخیره نمی شود."),
        RzPanel1);
    Label4->setGeometry(4, 270, 321, 80);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignTop | Qt::AlignAbsolute);
    Label4->setStyleSheet(QStringLiteral("color: red;"));

    countlabel = new QLabel(RzPanel1);
    countlabel->setObjectName(QStringLiteral("countlabel"));
    countlabel->setGeometry(4, 378, 321, 36);
    examlabel = polish::examTurnLabel(RzPanel1, QRect(44, 352, 241, 24));
    countlabel->setAlignment(Qt::AlignCenter);
    countlabel->setFont(labelFont());

    gb4 = new QGroupBox(RzPanel1);
    gb4->setGeometry(2, 418, 325, 60);
    chapbtn = new QPushButton(images::icon(images::Confirm), QStringLiteral("ثبت نمرات"), gb4);
    chapbtn->setGeometry(176, 12, 122, 37);
    Cancelbtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("انصراف"), gb4);
    Cancelbtn->setGeometry(28, 12, 122, 37);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, chapbtn, Cancelbtn})
        b->setAutoDefault(false);
    for (QPushButton* b : {chapbtn, Cancelbtn})
        b->setIconSize(QSize(24, 24));
    // Enter saves the row and goes on to the next; registering takes its own button.
    RzBitBtn2->setDefault(true);
}

void Tinputscorefrm::buildSentenceBoxes()
{
    const QStringList captions = {QStringLiteral("توصیف 1 :"), QStringLiteral("توصیف 2 :"),
                                  QStringLiteral("توصیف 3 :"), QStringLiteral("توصیف 4 :")};
    QList<QLabel*> labels;
    QList<QComboBox*> combos;
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(captions.at(i), gb3);
        label->setGeometry(260, 96 + i * 30, 60, 22);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
        auto* box = new QComboBox(gb3);
        box->setObjectName(QStringLiteral("t%1").arg(i + 1));
        box->setGeometry(8, 96 + i * 30, 249, 22);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        const int width = schema::width(QStringLiteral("TosifiScore"), ScoreTable::sentenceFields().at(i));
        textlimit::limit(box->lineEdit(), width);
        textlimit::refuseLonger(box->lineEdit());
        // The box holds the focus and passes keys on to its line edit without filters seeing them.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
        // Typing offers the listed sentences that hold the words typed, in a pop-up under the box.
        auto* matches = new SentenceMatches(box);
        matches->setSourceModel(box->model());
        m_matches << matches;
        box->setCompleter(new SentenceCompleter(matches, box));
        // The course's counts are read when the pop-up is first wanted, not with the window.
        connectGuarded(box->lineEdit(), &QLineEdit::textEdited, this, [this] { rankForTyping(); });
        connect(box->lineEdit(), &QLineEdit::textEdited, matches, &SentenceMatches::setTyped);
        labels << label;
        combos << box;
    }
    // The room left in the box being typed in, under the captions.
    leftlabel = new QLabel(gb3);
    leftlabel->setObjectName(QStringLiteral("leftlabel"));
    leftlabel->setGeometry(258, 216, 64, 40);
    leftlabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    leftlabel->setStyleSheet(QStringLiteral("color: #4a5a6a;"));
    Label1 = labels[0];
    Label2 = labels[1];
    Label3 = labels[2];
    Label5 = labels[3];
    t1 = combos[0];
    t2 = combos[1];
    t3 = combos[2];
    t4 = combos[3];
}

// The room left reads on one line beside the save button, which gives up the width the longest
// count needs in the window's face.
void Tinputscorefrm::fitRoomLeft()
{
    int widest = 0;
    int width = 0;
    for (const QComboBox* box : boxes())
        width = qMax(width, box->lineEdit()->maxLength());
    for (int left = 0; left <= width; ++left)
        widest = qMax(widest, leftlabel->fontMetrics().horizontalAdvance(textlimit::leftText(left)));
    const int right = leftlabel->geometry().right();
    const int labelWidth = qMax(leftlabel->width(), widest + 2 * leftlabel->margin() + 4);
    leftlabel->setGeometry(right + 1 - labelWidth, leftlabel->y(), labelWidth, leftlabel->height());
    const QRect save = RzBitBtn2->geometry();
    RzBitBtn2->setGeometry(save.left(), save.top(), qMin(save.width(), leftlabel->x() - 2 - save.left()),
                           save.height());
}

// The right panel: the title of the selection and the working rows.
void Tinputscorefrm::buildGridPanel()
{
    RzPanel2 = new QFrame(this);
    RzPanel2->setGeometry(329, 0, 565, 478);
    RzGroupBox3 = new QGroupBox(RzPanel2);
    RzGroupBox3->setGeometry(0, 0, 565, 478);
    toplabel = new QLabel(RzGroupBox3);
    toplabel->setObjectName(QStringLiteral("toplabel"));
    toplabel->setGeometry(4, 8, 557, 41);
    toplabel->setAlignment(Qt::AlignCenter);
    toplabel->setFont(labelFont());
    toplabel->setStyleSheet(QStringLiteral("#toplabel { border: 1px solid #9aa9b8; border-radius: 6px; }"));
    DBTable = new DBGrid(RzGroupBox3);
    DBTable->setObjectName(QStringLiteral("DBTable"));
    DBTable->setGeometry(4, 52, 557, 422);
    DBTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBTable->setAutoSaveCheckBox(true);
    DBTable->setBooleanFields(ScoreTable::levelFields());
    DBTable->installEventFilter(this);
    // Which rows have sentences, and which level column Space ticks.
    DBTable->setMarkFields(ScoreTable::sentenceFields());
    DBTable->setFrameCurrentCell(true);
}

void Tinputscorefrm::wireHandlers()
{
    const QList<QComboBox*> all = boxes();
    for (int i = 0; i < all.size(); ++i) {
        connectGuarded(all[i], &QComboBox::editTextChanged, this,
                       [this, i](const QString& t) { boxEdited(i, t); });
        connect(all[i], &QComboBox::editTextChanged, this, [this] { showLeft(); });
    }
    connectGuarded(DBTable, &DBGrid::boolClick, this,
                   [this](int row, int column, const QString& field, bool value) {
                       DBTableBoolClick(row, column, field, value);
                   });
    connectGuarded(DBTable, &DBGrid::rowChanged, this, [this](int, int previous) { rowChanged(previous); });
    connectGuarded(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connectGuarded(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
    connectGuarded(chapbtn, &QPushButton::clicked, this, [this] { chapbtnClick(); });
    connectGuarded(Cancelbtn, &QPushButton::clicked, this, [this] { CancelbtnClick(); });
}

QStringList Tinputscorefrm::gridTitles(bool groupEntry)
{
    QStringList t = {QStringLiteral("TimeYear"), QStringLiteral("TimeDore"), QStringLiteral("SchoolCode"),
                     QStringLiteral("GradeId"), QStringLiteral("ClassCode")};
    if (groupEntry)
        t << QStringLiteral("coursecode") << QStringLiteral("CourseName") << QStringLiteral("کددانش آموز")
          << QStringLiteral("نام") << QStringLiteral("نام خانوادگی");
    else
        t << QStringLiteral("کددرس") << QStringLiteral("نام درس") << QStringLiteral("StudentCode")
          << QStringLiteral("FirstName") << QStringLiteral("LastName");
    t << QStringLiteral("exammodel") << QStringLiteral("نیاز به تلاش") << QStringLiteral("قابل فبول")
      << QStringLiteral("خوب") << QStringLiteral("خیلی خوب") << ScoreTable::sentenceFields();
    return t;
}

QStringList Tinputscorefrm::hiddenFields(bool groupEntry)
{
    // Every key but the one that tells the rows apart, the names of the side that is fixed, the sentences.
    QStringList h = ScoreTable::keyFields();
    h.removeOne(groupEntry ? QStringLiteral("StudentCode") : QStringLiteral("CourseCode"));
    if (groupEntry)
        h << QStringLiteral("CourseName");
    else
        h << QStringLiteral("FirstName") << QStringLiteral("LastName");
    return h << ScoreTable::sentenceFields();
}

void Tinputscorefrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        DBTable->setFocus();
        guarded([this] { FormShow(); });
    }
}

void Tinputscorefrm::hideEvent(QHideEvent* event)
{
    // Nothing keeps reading the store behind a closed window.
    if (!event->spontaneous())
        m_rankingsAhead.reset();
    QDialog::hideEvent(event);
}

void Tinputscorefrm::FormShow()
{
    const ClassChoice cls = handoff->chosenClass();
    const CourseOrPupilChoice pick = handoff->chosenCourseOrPupil();
    polish::showExamTurn(examlabel, handoff->examTurn());
    const QString klass = persian::classLabel(cls.className, cls.classCode);
    if (handoff->groupEntry)
        toplabel->setText(klass + QStringLiteral(" - ") + pick.name);
    else
        toplabel->setText(klass + QStringLiteral(" - ") + persian::digits(pick.code) + QStringLiteral(" ") +
                          pick.name + QStringLiteral(" ") + pick.lastName);
    const QString pupil = std::exchange(m_startPupil, QString());
    // Counted anew each time the window opens: the last registering changed them.
    m_rankings.clear();
    m_rankingsAhead.reset();
    scorepro();
    countRankingsAhead();
    if (m_ready && !pupil.isEmpty())
        for (int row = 0; row < ABSTable->rowCount(); ++row)
            if (ABSTable->record(row).value(QStringLiteral("StudentCode")).toString() == pupil) {
                DBTable->setCurrentRow(row);
                break;
            }
    filcombo();
}

void Tinputscorefrm::scorepro()
{
    const ClassChoice cls = handoff->chosenClass();
    const CourseOrPupilChoice pick = handoff->chosenCourseOrPupil();
    // Until the rebuild succeeds nothing can be registered; a grid that could show stale rows is emptied.
    m_ready = false;
    showCount();
    if (cls.isBlank() || pick.isBlank()) {
        DBTable->setDataSet(nullptr);
        return;
    }
    const bool group = handoff->groupEntry;
    // A table opened on a connection that has since been closed (the store reopened) is made anew.
    if (ABSTable && !ABSTable->database().isOpen()) {
        DBTable->setDataSet(nullptr);
        delete ABSTable;
        ABSTable = nullptr;
    }
    if (!ABSTable) {
        ABSTable = new ScoreTable(this);
        connect(ABSTable, &QAbstractItemModel::dataChanged, this, [this] {
            showCount();
            DBTable->verticalHeader()->viewport()->update(); // a row's mark follows its sentences
        });
        connect(ABSTable, &QAbstractItemModel::modelReset, this, [this] { showCount(); });
    }
    try {
        ABSTable->rebuild(cls.gradeCode, cls.classCode, handoff->examTurn(), group, pick.code);
    } catch (const AppError&) {
        DBTable->setDataSet(nullptr);
        throw;
    }
    DBTable->setReadOnlyFields(ScoreTable::keyFields() + QStringList{QStringLiteral("CourseName"),
                                                                     QStringLiteral("FirstName"),
                                                                     QStringLiteral("LastName")});
    fillGrid(ABSTable, DBTable, gridTitles(group), hiddenFields(group), {});
    m_ready = true;
    showRowSentences();
    showCount();
}

QList<QComboBox*> Tinputscorefrm::boxes() const
{
    return {t1, t2, t3, t4};
}

void Tinputscorefrm::filcombo()
{
    QStringList sentences;
    const QString grade = DBTable->fieldText(QStringLiteral("Gradeid"));
    const QString course = DBTable->fieldText(QStringLiteral("coursecode"));
    m_listedFor = grade + QLatin1Char('/') + course;
    // No current row (nothing selected, or no score row matched): no sentence to offer.
    if (m_ready && DBTable->currentRow() >= 0 && !grade.isEmpty() && !course.isEmpty()) {
        sentences = entry::catalogueSentences(grade, course);
    }
    for (QComboBox* box : boxes()) {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(sentences);
    }
    showRowSentences();
}

// The boxes are bound to the current row: they show its sentences (their lists stay), and what is
// typed or picked in them goes into the row at once (boxEdited), so that the grid sees the row as
// being edited. Showing is silent, so that it writes nothing back.
void Tinputscorefrm::showRowSentences()
{
    const QList<QComboBox*> all = boxes();
    for (int i = 0; i < all.size(); ++i) {
        const QSignalBlocker quiet(all[i]);
        all[i]->setCurrentIndex(-1);
        all[i]->setEditText(m_ready ? DBTable->fieldText(ScoreTable::sentenceFields().at(i)) : QString());
    }
    rankSentences();
}

int Tinputscorefrm::currentLevel() const
{
    const int row = m_ready ? DBTable->currentRow() : -1;
    if (row < 0)
        return 0;
    int level = 0;
    const QSqlRecord rec = ABSTable->record(row);
    for (int v = 0; v < 4; ++v)
        if (sql::isTrue(rec.value(ScoreTable::levelFields().at(v))))
            level = v + 1;
    return level;
}

void Tinputscorefrm::rankForTyping()
{
    const QString grade = DBTable->fieldText(QStringLiteral("Gradeid"));
    const QString course = DBTable->fieldText(QStringLiteral("coursecode"));
    if (!m_ready || DBTable->currentRow() < 0 || grade.isEmpty() || course.isEmpty())
        return;
    // Each course once a showing: in individual entry every row is another course.
    entry::SentenceRanking& ranking = m_rankings[grade + QLatin1Char('/') + course];
    if (ranking.isFor(grade.toInt(), course.toInt()))
        return;
    if (m_rankingsAhead)
        ranking = m_rankingsAhead->take(grade.toInt(), course.toInt());
    else
        ranking.load(grade.toInt(), course.toInt());
    rankSentences();
}

// The courses of the grid's rows, the current row's first, counted on a thread of their own while
// the teacher reads the rows: by the first letter typed they are ready.
void Tinputscorefrm::countRankingsAhead()
{
    if (!m_ready)
        return;
    QList<entry::SentenceRankingsAhead::Course> courses;
    const auto add = [&](int row) {
        const QSqlRecord rec = ABSTable->record(row);
        const entry::SentenceRankingsAhead::Course c{rec.value(QStringLiteral("Gradeid")).toInt(),
                                                     rec.value(QStringLiteral("coursecode")).toInt()};
        if (c.first && c.second && !courses.contains(c))
            courses << c;
    };
    if (DBTable->currentRow() >= 0)
        add(DBTable->currentRow());
    for (int row = 0; row < ABSTable->rowCount(); ++row)
        add(row);
    m_rankingsAhead = std::make_unique<entry::SentenceRankingsAhead>(courses);
}

// The pop-ups offer first what the school's rows of this level used most in the course.
void Tinputscorefrm::rankSentences()
{
    const QString grade = DBTable->fieldText(QStringLiteral("Gradeid"));
    const QString course = DBTable->fieldText(QStringLiteral("coursecode"));
    const auto it = m_rankings.constFind(grade + QLatin1Char('/') + course);
    const QHash<QString, int> uses = it != m_rankings.cend() && it->isFor(grade.toInt(), course.toInt())
                                         ? it->usesOf(currentLevel())
                                         : QHash<QString, int>();
    for (SentenceMatches* m : std::as_const(m_matches))
        m->setRanking(uses);
}

void Tinputscorefrm::boxEdited(int box, const QString& text)
{
    if (!m_ready)
        return;
    const int row = DBTable->currentRow();
    if (row < 0)
        return;
    const int column = DBTable->fieldIndex(ScoreTable::sentenceFields().at(box));
    if (DBTable->fieldText(ScoreTable::sentenceFields().at(box)) != text)
        ABSTable->setData(ABSTable->index(row, column), text);
}

void Tinputscorefrm::postRow()
{
    if (ABSTable && ABSTable->isDirty() && !ABSTable->submit())
        throw AppError(store::errorText(ABSTable->lastError()));
}

void Tinputscorefrm::rowChanged(int previous)
{
    if (!m_ready)
        return;
    // Leaving a row saves it, as the note under the boxes promises for the save button.
    if (previous >= 0)
        postRow();
    // In individual entry each row is another course: the lists offer that course's sentences.
    const QString listed = DBTable->fieldText(QStringLiteral("Gradeid")) + QLatin1Char('/') +
                           DBTable->fieldText(QStringLiteral("coursecode"));
    if (listed != m_listedFor)
        filcombo();
    else
        showRowSentences();
}

void Tinputscorefrm::DBTableBoolClick(int row, int column, const QString& /*field*/, bool /*value*/)
{
    if (!m_ready)
        return;
    for (const QString& f : ScoreTable::levelFields())
        ABSTable->setData(ABSTable->index(row, ABSTable->fieldIndex(f)), 0);
    ABSTable->setData(ABSTable->index(row, column), 1);
    filcombo();
}

void Tinputscorefrm::levelKey(int level)
{
    const int row = DBTable->currentRow();
    if (!m_ready || row < 0)
        return;
    const QString field = ScoreTable::levelFields().at(level);
    const int column = ABSTable->fieldIndex(field);
    // What a click on an unticked level does; the row stays, so that its sentences can follow
    // (Tab), and Enter saves it and goes on to the next.
    ABSTable->setData(ABSTable->index(row, column), 1);
    DBTableBoolClick(row, column, field, true);
}

void Tinputscorefrm::showLeft()
{
    const QList<QComboBox*> all = boxes();
    for (QComboBox* box : all)
        if (box->hasFocus() || box->lineEdit()->hasFocus()) {
            textlimit::showLeft(leftlabel, box->currentText(), box->lineEdit()->maxLength());
            return;
        }
    leftlabel->clear();
}

QString Tinputscorefrm::countText(int done, int rows)
{
    return completion::persianDigits(QStringLiteral("%1 از %2 ردیف سطح دارد").arg(done).arg(rows));
}

void Tinputscorefrm::showCount()
{
    if (!m_ready || !ABSTable) {
        countlabel->clear();
        return;
    }
    countlabel->setText(countText(ABSTable->rowsWithLevel(), ABSTable->rowCount()));
}

void Tinputscorefrm::RzBitBtn1Click()
{
    TOSIFIEDITfrm->selectGrade(handoff->chosenClass().gradeCode);
    // The sentence is most likely for the course being scored: the editor starts on it.
    if (m_ready && DBTable->currentRow() >= 0)
        TOSIFIEDITfrm->selectCourse(DBTable->fieldText(QStringLiteral("CourseCode")),
                                    DBTable->fieldText(QStringLiteral("CourseName")));
    showModal(TOSIFIEDITfrm);
}

void Tinputscorefrm::RzBitBtn2Click()
{
    if (!m_ready)
        return;
    postRow();
    const int row = DBTable->currentRow();
    if (row >= 0 && row + 1 < ABSTable->rowCount())
        DBTable->setCurrentRow(row + 1);
}

bool Tinputscorefrm::hasUnregisteredChanges() const
{
    return m_ready && ABSTable && ABSTable->changedSinceRead();
}

void Tinputscorefrm::chapbtnClick()
{
    if (!m_ready) {
        accept();
        return;
    }
    postRow();
    const QList<registration::Row> rows = ABSTable->rowsToRegister();
    // All rows or none; a row that changed in the store since the window read it (another copy, a
    // merge) is never overwritten unasked. Until the user settles every such row, or when a write
    // fails, the window stays open with its edits.
    QList<registration::Clash> settled;
    // The sentence counts' reading would hold up the commit (a 30x school's course takes tens of
    // milliseconds): it stops, and starts again if the window stays open.
    m_rankingsAhead.reset();
    try {
        for (;;) {
            registration::Outcome outcome;
            {
                UpdatesSuspended suspended({DBTable, t1, t2, t3, t4});
                outcome = registration::write(rows, settled);
            }
            if (outcome.clashes.isEmpty())
                break;
            ScoreClashDialog choose(rows, outcome.clashes, this);
            if (showModal(&choose) != QDialog::Accepted) {
                countRankingsAhead();
                return;
            }
            settled = choose.clashes();
        }
    } catch (...) {
        countRankingsAhead();
        throw;
    }
    accept();
}

void Tinputscorefrm::CancelbtnClick()
{
    reject();
}

void Tinputscorefrm::reject()
{
    // Escape, the close box and cancel all come here: work not registered is never dropped unasked.
    if (hasUnregisteredChanges()) {
        bool stay = true;
        guarded([this, &stay] {
            switch (ui().unsaved(
                this,
                QStringLiteral("نمره های این پنجره هنوز ثبت نشده اند. آیا پیش از بستن پنجره ثبت شوند؟"))) {
            case UiPort::Unsaved::Register:
                chapbtnClick(); // closes the window when the rows are written
                break;
            case UiPort::Unsaved::Discard:
                stay = false;
                break;
            case UiPort::Unsaved::Back:
                break;
            }
        });
        if (stay)
            return;
    }
    if (ABSTable)
        ABSTable->revertAll();
    QDialog::reject();
}

bool Tinputscorefrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        QMetaObject::invokeMethod(
            this, [this] { showLeft(); }, Qt::QueuedConnection);
    if (watched == DBTable && event->type() == QEvent::KeyPress) {
        const int chosen = levelOfKey(static_cast<QKeyEvent*>(event));
        if (chosen >= 0) {
            guarded([this, chosen] { levelKey(chosen); });
            return true;
        }
    }
    // In a sentence box Enter saves the row and goes on, and Escape leaves the window, as they do
    // everywhere else in it.
    if (event->type() == QEvent::KeyPress &&
        (qobject_cast<QLineEdit*>(watched) || qobject_cast<QComboBox*>(watched))) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Back in the grid, the next pupil's level is one key away.
            guarded([this] { RzBitBtn2Click(); });
            DBTable->setFocus();
            return true;
        }
        if (k == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
