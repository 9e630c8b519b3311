/*
 * Builds the two fixed letter definitions, incoming and outgoing, once each, and returns them by
 * kind. Both share text boxes 3 to 7 and eight lookups, built by the two helpers. They differ in
 * their tables, their key and registry columns, the box the registry number is typed in, their
 * dates, their first two text boxes, their captions and the outgoing kind's three extra lookups.
 * registryYearColumn picks the date the registry year comes from.
 */
#include "LetterDefinition.h"

namespace {

// The boxes both kinds share; TxT_1 and TxT_2 are the kind's own.
QList<LetterTextColumn> textsAfter(const LetterTextColumn &box1, const LetterTextColumn &box2)
{
    // Each entry is box, column, maximum length, numeric, multi-line. Num_Peyvast is written as a
    // number, and boxes 6 and 7 are multi-line with 500 characters. The list runs in box order 1
    // to 7.
    return {
        box1,
        box2,
        {3, QStringLiteral("Peyro"), 15, false, false},
        {4, QStringLiteral("Atf"), 15, false, false},
        {5, QStringLiteral("Num_Peyvast"), 2, true, false},
        {6, QStringLiteral("Matn_Peyvast"), 500, false, true},
        {7, QStringLiteral("Matn"), 500, false, true},
    };
}

// The eight lists both kinds share; the method and the unit are captioned by the kind.
QList<LetterLookupColumn> sharedLookups(const QString &methodCaption, const QString &unitCaption)
{
    // This order sets each lookup's Z_Select_ index and its place in the form. Because
    // extraLookupIndex is the list's size, the extra lookup of an incoming letter is Z_Select_8
    // and that of an outgoing letter is Z_Select_11.
    return {
        {QStringLiteral("Shive"), methodCaption},
        {QStringLiteral("Noe"), QStringLiteral("نوع نامه")},
        {QStringLiteral("Mahramane"), QStringLiteral("طبقه بندي")},
        {QStringLiteral("Fori"), QStringLiteral("ارجحيت")},
        {QStringLiteral("Parvandeh"), QStringLiteral("پرونده")},
        {QStringLiteral("Mozo"), QStringLiteral("موضوع نامه")},
        {QStringLiteral("Vahed"), unitCaption},
        {QStringLiteral("Poshe"), QStringLiteral("محل فيزيكي نامه")},
    };
}

LetterDefinition incoming()
{
    LetterDefinition d;
    d.kind = 1;
    d.formName = QStringLiteral("frm_D_Varede");
    d.caption = QStringLiteral("نامه وارده");
    d.table = QStringLiteral("D_Varede");
    d.keyColumn = QStringLiteral("Code_Vr");
    d.registryColumn = QStringLiteral("Num_Vr");
    // The incoming registry number (Num_Vr) is typed in TxT_2, and the letter's own number
    // (Num_N_Vr) is typed in TxT_1.
    d.registryBox = 2;
    d.letterDateColumn = QStringLiteral("Date_N_Vr");
    // Only the incoming kind has a received date; registryYearColumn prefers it when it is set.
    d.receivedDateColumn = QStringLiteral("Date_Vr");
    d.correspondentCaption = QStringLiteral("فرستنده");
    d.texts = textsAfter({1, QStringLiteral("Num_N_Vr"), 15, false, false},
                         {2, QStringLiteral("Num_Vr"), 15, false, false});
    d.lookups = sharedLookups(QStringLiteral("شيوه دريافت"), QStringLiteral("مخاطب نامه"));
    d.extraText1Column = QStringLiteral("M_VX1");
    d.extraText2Column = QStringLiteral("M_VX2");
    d.extraLookupWord = QStringLiteral("VX1");
    return d;
}

LetterDefinition outgoing()
{
    LetterDefinition d;
    d.kind = 2;
    d.formName = QStringLiteral("frm_D_Sadere");
    d.caption = QStringLiteral("نامه صادره");
    d.table = QStringLiteral("D_Sadere");
    d.keyColumn = QStringLiteral("Code_Sr");
    d.registryColumn = QStringLiteral("Num_Sr");
    // For an outgoing letter the registry number Num_Sr is box 1's own column, so the form
    // proposes it into TxT_1.
    d.registryBox = 1;
    d.letterDateColumn = QStringLiteral("Date_Sr");
    d.correspondentCaption = QStringLiteral("گيرنده");
    // Ronevesht's column holds 255; the box keeps to what the register prints.
    d.texts = textsAfter({1, QStringLiteral("Num_Sr"), 15, false, false},
                         {2, QStringLiteral("Ronevesht"), 100, false, false});
    d.lookups = sharedLookups(QStringLiteral("شيوه ارسال"), QStringLiteral("فرستنده"));
    // These three lookups follow the shared eight at indexes 8 to 10. LetterForm places them after
    // the follow-up numbers.
    d.lookups << LetterLookupColumn{QStringLiteral("Eghdam"), QStringLiteral("اقدام كننده")}
              << LetterLookupColumn{QStringLiteral("Emza"), QStringLiteral("امضا كننده")}
              << LetterLookupColumn{QStringLiteral("Paraf"), QStringLiteral("پاراف كننده")};
    d.extraText1Column = QStringLiteral("M_SX1");
    d.extraText2Column = QStringLiteral("M_SX2");
    d.extraLookupWord = QStringLiteral("SX1");
    return d;
}

} // namespace

const LetterDefinition &letterDefinition(int kind)
{
    // Function-local statics are built on the first call and are then shared by every caller.
    static const LetterDefinition in = incoming();
    static const LetterDefinition out = outgoing();
    // Any kind other than 2, including 0 or 3, returns the incoming definition.
    return kind == 2 ? out : in;
}

QString registryYearColumn(const LetterDefinition &def)
{
    // The outgoing definition leaves receivedDateColumn empty, so it gets its letter date here.
    return def.receivedDateColumn.isEmpty() ? def.letterDateColumn : def.receivedDateColumn;
}
