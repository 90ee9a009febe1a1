#pragma once

#include <QPlainTextEdit>
#include <QString>

class QLabel;
class QLineEdit;

// Input fields stop at their column's width in UTF-16 code units, as Qt counts. A cut there can fall
// inside a character outside the basic plane (an emoji) and leave half of it, which is stored as a
// broken character; these keep whole characters only.
namespace textlimit {

// At most width code units of text, without a trailing half character.
QString leftWhole(const QString& text, int width);

// Sets the edit's maximum length and makes it drop half characters that a cut leaves, and U+FFFE and
// U+FFFF, which are no characters and which SQLite would read back as U+FFFD.
void limit(QLineEdit* edit, int width);

// What the user is told near a limited box and when the limit stops him.
QString leftText(int left);     // "۸۷ نویسه مانده"
QString fullText(int width);    // typing stopped at the limit
QString refusedText(int width); // a longer text pasted was not taken

// A limited edit (limit()) tells the user when the limit stops typing, and refuses a longer text
// pasted or dropped whole instead of keeping its first width characters.
void refuseLonger(QLineEdit* edit);

// Keeps label showing how many characters text may still grow by.
void showLeft(QLabel* label, const QString& text, int width);

// A multi-line sentence box that holds at most width code units. Typing stops there with a notice
// and a longer text pasted or dropped is refused whole; a text the program sets is cut to width.
class SentenceMemo : public QPlainTextEdit {
public:
    SentenceMemo(int width, QWidget* parent);
    int width() const { return m_width; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void cutToWidth();
    int roomFor(const QString& text) const;
    int m_width;
};

} // namespace textlimit
