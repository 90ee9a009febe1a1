#pragma once

#include "data/entry/sentencerank.h"
#include "ui/common/lazydialog.h"

#include <QDialog>
#include <QHash>
#include <memory>

class DBGrid;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class ScoreTable;
class SentenceMatches;

// The score entry window: the levels and sentences of one class and exam turn, for one course
// (group entry) or one pupil (individual entry), edited in the working table TosifiScore2 and
// written back to TosifiScore on "ثبت نمرات".
class Tinputscorefrm : public LazyDialog {
    Q_OBJECT
public:
    explicit Tinputscorefrm(QWidget* parent = nullptr);

    Built<QFrame> RzPanel1{this};
    Built<QGroupBox> gb3{this};
    Built<QPushButton> RzBitBtn1{this};
    Built<QLabel> Label1{this};
    Built<QLabel> Label2{this};
    Built<QLabel> Label3{this};
    Built<QLabel> Label5{this};
    Built<QComboBox> t1{this};
    Built<QComboBox> t2{this};
    Built<QComboBox> t3{this};
    Built<QComboBox> t4{this};
    Built<QPushButton> RzBitBtn2{this};
    Built<QLabel> Label4{this};
    Built<QGroupBox> gb4{this};
    Built<QPushButton> chapbtn{this};
    Built<QPushButton> Cancelbtn{this};
    Built<QFrame> RzPanel2{this};
    Built<QGroupBox> RzGroupBox3{this};
    Built<QLabel> toplabel{this};
    Built<QLabel> leftlabel{this};  // characters the sentence box being typed in may still take
    Built<QLabel> countlabel{this}; // how many of the rows have a level, kept up to date
    Built<QLabel> examlabel{this};  // the exam turn being entered
    Built<DBGrid> DBTable{this};
    ScoreTable* ABSTable = nullptr; // opened by the first rebuild

    static QStringList gridTitles(bool groupEntry);
    static QStringList hiddenFields(bool groupEntry);

    void scorepro();
    void filcombo();
    // Keys 1 to 4 in the grid: that level for the current row, as its click would; the row stays.
    void levelKey(int level);
    static QString countText(int done, int rows);
    // The next showing puts the cursor on this pupil's row (the class overview opens a course on a
    // pupil); without a row for the pupil it stays on the first.
    void startAtPupil(const QString& studentCode) { m_startPupil = studentCode; }
    // The working rows differ from what the window read from the store (saved to the working
    // table or still being edited).
    bool hasUnregisteredChanges() const;
    // The level (1 to 4) of the current row, 0 for none or no row.
    int currentLevel() const;

public slots:
    void DBTableBoolClick(int row, int column, const QString& field, bool value);
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void chapbtnClick();
    void CancelbtnClick();
    void reject() override;

protected:
    void build() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSentencePanel();
    void buildSentenceBoxes();
    void fitRoomLeft();
    void buildGridPanel();
    void wireHandlers();
    void FormShow();
    QList<QComboBox*> boxes() const;
    void showRowSentences();
    void boxEdited(int box, const QString& text);
    void rowChanged(int previous);
    void postRow();
    void showCount();
    void showLeft();
    void rankSentences();
    void rankForTyping();
    void countRankingsAhead();
    QList<SentenceMatches*> m_matches;
    QHash<QString, entry::SentenceRanking> m_rankings;             // by grade and course, read once a showing
    std::unique_ptr<entry::SentenceRankingsAhead> m_rankingsAhead; // the shown courses, counted meanwhile
    bool m_ready = false; // the grid holds the rows of the current selection
    QString m_listedFor;  // grade and course whose sentences the boxes list
    QString m_startPupil;
};
