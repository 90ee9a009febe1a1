/*
 * Limits text to a width in UTF-16 units without leaving half a surrogate pair: leftWhole cuts a
 * string, limit sets up a line edit.
 */
#include "app/textlimit.h"

#include <QLineEdit>
#include <QValidator>

namespace textlimit {

namespace {

class WholeCharacters : public QValidator {
public:
    using QValidator::QValidator;
    // Repairs the input in place instead of rejecting it. The cursor moves back for each unit
    // removed before it, and i steps back because the next unit has moved into its place.
    State validate(QString& input, int& pos) const override
    {
        for (int i = 0; i < input.size(); ++i) {
            const bool paired = input.at(i).isHighSurrogate() ? i + 1 < input.size() && input.at(i + 1).isLowSurrogate()
                                : input.at(i).isLowSurrogate() ? i > 0 && input.at(i - 1).isHighSurrogate()
                                                               : true;
            const bool noncharacter = input.at(i).unicode() == 0xFFFE || input.at(i).unicode() == 0xFFFF;
            if (!paired || noncharacter) {
                input.remove(i, 1);
                if (pos > i)
                    --pos;
                --i;
            }
        }
        return Acceptable;
    }
};

} // namespace

QString leftWhole(const QString& text, int width)
{
    if (text.size() <= width)
        return text;
    // Four letters and an emoji are 6 units; width 5 would split the emoji, so 4 are kept.
    QString kept = text.left(width);
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    return kept;
}

void limit(QLineEdit* edit, int width)
{
    edit->setMaxLength(width);
    edit->setValidator(new WholeCharacters(edit));
}

} // namespace textlimit
