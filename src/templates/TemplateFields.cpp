/*
 * Maps each catalogue index stored with a bookmark row to a caption and to a letter column.
 * Captions are built at call time from the table; the last three append labels held in Session, so
 * they show whatever those labels are at that moment. The column names match those
 * readLetterValues returns, and callers lower them before the lookup.
 */
#include "TemplateFields.h"

#include "Session.h"

namespace {

// caption is a UTF-16 literal and column a Latin-1 name; the two are converted differently below.
struct Field
{
    const char16_t *caption;
    const char *column;
};

// In catalogue order; 15 to 17 take the extra-field captions after their prefix.
constexpr Field Fields[] = {
    {u"خالي", ""},
    {u"تاريخ نامه", "Date_Sr"},
    {u"شماره نامه", "Num_Sr"},
    {u"پيوست", "Num_Peyvast"},
    {u"عنوان گيرنده", "Name_D_Sazman"},
    {u"نام مخاطب نامه", "Name_SZ"},
    {u"شرح مختصر نامه", "Matn"},
    {u"رونوشت", "Ronevesht"},
    {u"پيرو", "Peyro"},
    {u"عطف", "Atf"},
    {u"طبقه بندي", "Name_D_Mahramane"},
    {u"امضا كننده", "Name_D_Emza"},
    {u"اقدام كننده", "Name_D_Eghdam"},
    {u"كد پرونده", "ID_D_Parvandeh"},
    {u"عنوان پرونده", "Name_D_Parvandeh"},
    {u"اختصاصي- ", "M_SX1"},
    {u"اختصاصي- ", "M_SX2"},
    {u"اختصاصي- ", "Name_D_SX1"},
};
// Adding a row without raising TemplateFieldCount, or the other way round, fails to compile.
static_assert(std::size(Fields) == TemplateFieldCount);

} // namespace

QString templateFieldCaption(int index)
{
    // For example, -1 and 18 both give an empty caption.
    if (index < 0 || index >= TemplateFieldCount)
        return QString();
    QString caption = QString::fromUtf16(Fields[index].caption);
    switch (index) {
    // For example, index 15 gives its prefix followed by Session::outgoingExtraLabel1.
    case 15:
        caption += Session::outgoingExtraLabel1;
        break;
    case 16:
        caption += Session::outgoingExtraLabel2;
        break;
    case 17:
        caption += Session::outgoingExtraListLabel;
        break;
    default:
        break;
    }
    return caption;
}

QString templateFieldColumn(int index)
{
    if (index < 0 || index >= TemplateFieldCount)
        return QString();
    // Index 0 has an empty column, so letterInsertions looks nothing up for it.
    return QString::fromLatin1(Fields[index].column);
}

QString bookmarkPositionCaption(int position)
{
    switch (position) {
    case 0:
        return QStringLiteral("قبل از");
    case 1:
        return QStringLiteral("بعد از");
    default:
        return QString();
    }
}
