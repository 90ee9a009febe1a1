/*
 * Builds the report form in code as a value that can be edited freely. makeTemplate puts together
 * four bands, each from its own builder, and the form's name changes nothing in them but one type
 * size. Small helpers make the objects: text, shape and checkBox create one, while framed and
 * stretching take an object by value and return it altered, so calls can be nested. Positions are
 * pixels inside the band, and the columns of the group header and the data band line up only
 * because their numbers agree. Template's own methods then find bands and objects or work out the
 * printable area.
 */
#include "data/report/template.h"

#include "data/common/apperror.h"

#include <initializer_list>

namespace report {

namespace {

// The Persian literals are plain char strings, so their bytes have to be UTF-8.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// No newline follows the last line. prepareText turns each newline into a line separator, so the
// lines stay apart within one layout.
QString joined(std::initializer_list<const char*> lines)
{
    QStringList out;
    for (const char* l : lines)
        out << u(l);
    return out.join(QLatin1Char('\n'));
}

// Kind, direction and line spacing keep the defaults of ReportObject; a caller that needs others
// sets them on the result, as with memo9 and memo4.
ReportObject text(const char* name, double l, double t, double w, double h, int px, bool bold, HAlign ha,
                  VAlign va, QString content)
{
    ReportObject o;
    o.name = u(name);
    o.rect = QRectF(l, t, w, h);
    o.fontPx = px;
    o.bold = bold;
    o.hAlign = ha;
    o.vAlign = va;
    o.text = std::move(content);
    return o;
}

ReportObject framed(ReportObject o, bool fill = false)
{
    o.frame = true;
    o.fill = fill;
    return o;
}

ReportObject stretching(ReportObject o)
{
    o.stretch = true;
    return o;
}

// Has no text of its own: captions over it are separate objects that must come later in the band's
// list.
ReportObject shape(const char* name, double l, double t, double w, double h, bool fill)
{
    ReportObject o;
    o.name = u(name);
    o.kind = ObjectKind::Rect;
    o.rect = QRectF(l, t, w, h);
    o.frame = true;
    o.fill = fill;
    return o;
}

// The field is a bare column name such as td1, not a bracketed expression as in the texts.
ReportObject checkBox(const char* name, double l, double t, double size, const char* field)
{
    ReportObject o;
    o.name = u(name);
    o.kind = ObjectKind::CheckBox;
    o.rect = QRectF(l, t, size, size);
    o.frame = true;
    o.field = u(field);
    return o;
}

Band band(const char* name, BandKind kind, double height)
{
    Band b;
    b.name = u(name);
    b.kind = kind;
    b.height = height;
    return b;
}

constexpr HAlign R = HAlign::Right;
constexpr HAlign C = HAlign::Center;
constexpr VAlign Top = VAlign::Top;
constexpr VAlign Mid = VAlign::Middle;

// The heading row starts at 98.26778 and is 34.01577 high, which gives the band height of
// 132.28355; the frames of the first data row therefore meet it without a gap.
Band groupHeader()
{
    Band b = band("GroupHeader1", BandKind::GroupHeader, 132.28355);
    // A change of this field opens a new group, so the rows of one student have to follow each
    // other.
    b.groupField = u("StudentCode");
    b.startNewPage = true;
    b.keepTogether = true;

    ReportObject memo9 = text(
        "Memo9", 355.27582, 0, 245.66945, 86.92919, 13, false, R, Top,
        joined(
            {"  استان :        [Dataset.\"OstanName\"]",
             "  منطقه :        [<Dataset.\"RegionCode\"> ] [Dataset.\"RegionName\"]",
             "  آموزشگاه :    [Dataset.\"SchoolCode\"]  [Dataset.\"SchoolName\"]",
             "  پایه :     [Dataset.\"Grade\"]      کلاس :   [Dataset.\"ClassCode\"]  [Dataset.\"ClassName\"]"}));
    // Four 13 px lines advance 13.65 each, 54.6 in all, and three gaps of 8 make 78.6, inside the
    // box height of 86.92919.
    memo9.lineSpacing = 8;
    ReportObject memo10 = text(
        "Memo10", 90.70872, 0, 249.44898, 86.92919, 13, false, R, Top,
        joined({"  نام :       [Dataset.\"FirstName_1\"]", "  نام خانوادگی :       [Dataset.\"LastName_1\"]",
                "  نام پدر:    [Dataset.\"FatherName\"]",
                " شماره شناسنامه :    [Dataset.\"NationalCode\"]   ",
                " متولد :    [Dataset.\"BirthDate\"]     کددانش آموز :   [Dataset.\"StudentCode\"]"}));
    // Five lines take 68.25 and four gaps of 4 make 84.25, which still fits 86.92919; the spacing
    // of memo9 would need 100.25.
    memo10.lineSpacing = 4;

    // Drawing order matters: the filled Shape1 and Shape2 stand before memo9 and memo10, or they
    // would cover the texts. The boxes td1 to td3 belong to Memo19 to Memo21 through equal top
    // positions alone.
    b.objects = {
        text("Memo5", 631.18151, 0, 94.48825, 34.01577, 12, false, C, Top,
             joined({"جمهوری اسلامی ایران", "وزارت آموزش و پرورش "})),
        text("Memo6", 602.83503, 34.01577, 151.1812, 15.11812, 11, true, C, Top,
             u("Kestrova - گزارش پیشرفت تحصیلی تربیتی")),
        text("Memo7", 602.83503, 49.13389, 151.1812, 18.89765, 13, true, C, Top, u("کیفی - توصیفی")),
        text("Memo8", 602.83503, 68.03154, 151.1812, 22.67718, 11, true, C, Top,
             u("[Dataset.\"Description\"]")),
        shape("Shape1", 351.49629, 0, 249.44898, 90.70872, true),
        shape("Shape2", 86.92919, 0, 257.00804, 90.70872, true),
        memo9,
        memo10,
        framed(text("Memo11", 702.99258, 98.26778, 49.13389, 34.01577, 13, true, C, Mid, u("درس")), true),
        framed(text("Memo12", 457.32313, 98.26778, 245.66945, 34.01577, 13, true, C, Mid, u("هدف های درس")),
               true),
        framed(text("Memo13", 86.92919, 98.26778, 370.39394, 34.01577, 13, true, C, Mid, u("توصیف عملکرد")),
               true),
        framed(text("Memo14", 3.77953, 98.26778, 83.14966, 34.01577, 13, true, C, Mid, u("نتیجه")), true),
        shape("Shape3", 7.55906, 0, 75.5906, 90.70872, false),
        checkBox("CheckBox1", 60.47248, 7.55906, 15.11812, "td1"),
        text("Memo19", 15.11812, 7.55906, 41.57483, 15.11812, 11, true, R, Top, u("نوبت اول")),
        text("Memo20", 15.11812, 34.01577, 41.57483, 15.11812, 11, true, R, Top, u("نوبت دوم")),
        text("Memo21", 15.11812, 60.47248, 41.57483, 15.11812, 11, true, R, Top, u("شهریور")),
        checkBox("CheckBox2", 60.47248, 34.01577, 15.11812, "td2"),
        checkBox("CheckBox3", 60.47248, 60.47248, 15.11812, "td3"),
    };
    return b;
}

// Each column repeats the left edge and width of its heading in groupHeader: 3.77953 + 83.14966 =
// 86.92919, where the next one starts, and so on up to 702.99258. A column moved here must be
// moved there too. The framed cells all stretch, so their borders stay level when one text grows;
// the check boxes and their captions keep their place.
Band masterData(int objectivesPx)
{
    Band b = band("MasterData1", BandKind::MasterData, 64.25201);

    ReportObject course = stretching(framed(
        text("Memo15", 702.99258, 0, 49.13389, 64.25201, 12, false, C, Mid, u("[Dataset.\"CourseName\"]"))));
    course.rotated = true;
    // Memo25 is an empty cell that frames the result column, drawn first so that the marks lie on
    // top of it. From top to bottom the boxes run from Val4 down to Val1, one every 15.11812
    // pixels, and each shares its top with its caption. In Memo17 four unwrapped 11 px lines need
    // 52.2 of the 64.25 pixels.
    b.objects = {
        stretching(framed(text("Memo25", 3.77953, 0, 83.14966, 64.25201, 11, false, R, Mid, QString()))),
        course,
        stretching(framed(text("Memo16", 457.32313, 0, 245.66945, 64.25201, objectivesPx, false, R, Mid,
                               u("[Dataset.\"sharh\"]")))),
        stretching(framed(text("Memo17", 86.92919, 0, 370.39394, 64.25201, 11, false, R, Mid,
                               joined({"[Dataset.\"Tosifi1\"]", "[Dataset.\"Tosifi2\"]",
                                       "[Dataset.\"Tosifi3\"]", "[Dataset.\"Tosifi4\"]"})))),
        checkBox("CheckBox4", 68.03154, 3.77953, 11.33859, "Val4"),
        text("Memo18", 7.55906, 3.77953, 56.69295, 11.33859, 7, true, R, Mid, u("خیلی خوب")),
        text("Memo22", 7.55906, 18.89765, 56.69295, 11.33859, 7, true, R, Mid, u("خوب")),
        text("Memo23", 7.55906, 34.01577, 56.69295, 11.33859, 7, true, R, Mid, u("قابل قبول")),
        text("Memo24", 7.55906, 49.13389, 56.69295, 11.33859, 7, true, R, Mid, u("نیاز به تلاش")),
        checkBox("CheckBox5", 68.03154, 18.89765, 11.33859, "Val3"),
        checkBox("CheckBox6", 68.03154, 34.01577, 11.33859, "Val2"),
        checkBox("CheckBox7", 68.03154, 49.13389, 11.33859, "Val1"),
    };
    return b;
}

Band groupFooter()
{
    Band b = band("GroupFooter1", BandKind::GroupFooter, 18.89765);
    ReportObject memo4 =
        text("Memo4", 517.79561, 0, 234.33086, 18.89765, 12, false, R, Top, u("نظر ولی دانش آموز و امضاء:"));
    // Alignment is absolute in prepareText, so the text stays at the right edge. The direction
    // decides where the closing colon goes: at the right end here.
    memo4.rtl = false;
    b.objects = {memo4};
    return b;
}

Band pageFooter()
{
    Band b = band("PageFooter1", BandKind::PageFooter, 64.25201);
    // FirstName and LastName are the teacher's; the student's in groupHeader carry the suffix _1.
    // The other two names come from the staff data set, Dataset1.
    b.objects = {
        framed(text("Memo1", 514.01608, 0, 234.33086, 64.25201, 13, true, R, Top,
                    joined({"معاون اجرایی  [Dataset1.\"mejraee\"]", " تاریخ", " امضاء"}))),
        framed(
            text("Memo2", 268.34663, 0, 241.88992, 64.25201, 13, true, R, Top,
                 joined({" معلم    [Dataset.\"FirstName\"]  [Dataset.\"LastName\"]", " تاریخ", " امضاء"}))),
        framed(text("Memo3", 11.33859, 0, 249.44898, 64.25201, 13, true, R, Top,
                    joined({" مدیر  [Dataset1.\"modirname\"]", " تاریخ", " امضاء"}))),
    };
    return b;
}

// An unknown name throws, the empty one from templateForGrade included, so writeSchoolPdfs tests
// for empty before it asks for a form.
int objectivesFontPx(const QString& name)
{
    if (name == Report2)
        return 12;
    if (name == Report)
        return 11;
    if (name == Report1)
        return 8;
    throw AppError(QStringLiteral("قالب گزارش «%1» وجود ندارد.").arg(name));
}

} // namespace

QRectF Template::printableRectPx() const
{
    const QSizeF page = pageSizePx();
    return QRectF(marginsMm.left() * PxPerMm, marginsMm.top() * PxPerMm,
                  page.width() - (marginsMm.left() + marginsMm.right()) * PxPerMm,
                  page.height() - (marginsMm.top() + marginsMm.bottom()) * PxPerMm);
}

// Gives the first band of the kind, or null. The pointer goes into the list and must not outlive a
// change to it.
const Band* Template::band(BandKind kind) const
{
    for (const Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// Looks through the bands in printing order and returns the first exact match, or null. Walking
// the lists as non-const detaches them from other copies of the template, so an edit through the
// pointer stays in this one.
ReportObject* Template::object(const QString& name)
{
    for (Band& b : bands)
        for (ReportObject& o : b.objects)
            if (o.name == name)
                return &o;
    return nullptr;
}

const ReportObject* Template::object(const QString& name) const
{
    return const_cast<Template*>(this)->object(name);
}

// The codes are matched singly from 8 upwards: 7 gives Report2, 8 and 16 give Report, 32 gives
// Report1, while 9 or 64 gives an empty name, and writeSchoolPdfs then leaves the class without a
// form and skips it.
QString templateForGrade(int gradeCode)
{
    if (gradeCode < 8)
        return Report2;
    if (gradeCode == 8 || gradeCode == 16)
        return Report;
    if (gradeCode == 32)
        return Report1;
    return QString();
}

Template makeTemplate(const QString& name)
{
    Template t;
    t.name = name;
    // The list order is the printing order. Paper and margins keep the defaults of Template.
    t.bands = {groupHeader(), masterData(objectivesFontPx(name)), groupFooter(), pageFooter()};
    return t;
}

} // namespace report
