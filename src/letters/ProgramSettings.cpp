/*
 * Implements reading, writing and applying the single D_Setting row keyed ProgramSettingsRow, plus
 * the checks on the attachment folder. Reading fills a local struct and copies it out only on
 * success. Writing opens the row for editing, creates it when missing, sets every settings column
 * and saves in one call. applyProgramSettings copies the values into Session. The two folder
 * functions normalise what was typed and test the folder by creating and deleting a real file.
 */
#include "ProgramSettings.h"

#include "DataAccess.h"
#include "Session.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

const QString Table = QStringLiteral("D_Setting");
const QString KeyColumn = QStringLiteral("ID_ST");

QString text(const Recordset &rs, int column)
{
    // toString turns a Null into an empty string.
    return rs.field(column).toString();
}

} // namespace

bool readProgramSettings(const SqlContext &ctx, ProgramSettings &settings, LogoReading logo)
{
    QString sql =
        QStringLiteral("SELECT Name_Company, Add_Company, DM_VX1, DM_VX2, DID_D_VX1, DM_SX1, DM_SX2, "
                       "DID_D_SX1, IS_Dir, Pic_Dir");
    // Column 10 exists only in this mode, and the read further down is guarded by the same test.
    if (logo == LogoReading::Read)
        sql += QStringLiteral(", Pic_Logo");
    sql += QStringLiteral(" FROM D_Setting WHERE ID_ST = ?");
    Recordset rs;
    if (!openRecordset(ctx, rs, sql, {ProgramSettingsRow}))
        return false;
    rs.moveFirst();
    // A missing row reads as failure, leaving `settings` untouched.
    if (rs.eof())
        return false;
    ProgramSettings read;
    read.companyName = text(rs, 0);
    read.companyAddress = text(rs, 1);
    read.incoming = {text(rs, 2), text(rs, 3), text(rs, 4)};
    read.outgoing = {text(rs, 5), text(rs, 6), text(rs, 7)};
    read.picturesInFolder = rs.field(8).toInt() == 1;
    read.pictureFolder = text(rs, 9);
    if (logo == LogoReading::Read)
        read.logo = rs.field(10).toByteArray();
    // The caller's struct is assigned only once every field has been read.
    settings = read;
    return true;
}

bool writeProgramSettings(const SqlContext &ctx, const ProgramSettings &settings)
{
    Recordset rs;
    if (!openEditable(ctx, rs, Table, {{KeyColumn, SqlCondition::Equal, ProgramSettingsRow}}))
        return false;
    rs.moveFirst();
    // No settings row yet: one is added under the fixed key.
    if (rs.eof()) {
        rs.addNew();
        rs.setField(KeyColumn, ProgramSettingsRow);
    }
    rs.setField(QStringLiteral("Name_Company"), settings.companyName);
    rs.setField(QStringLiteral("Add_Company"), settings.companyAddress);
    rs.setField(QStringLiteral("DM_VX1"), settings.incoming.text1);
    rs.setField(QStringLiteral("DM_VX2"), settings.incoming.text2);
    rs.setField(QStringLiteral("DID_D_VX1"), settings.incoming.list);
    rs.setField(QStringLiteral("DM_SX1"), settings.outgoing.text1);
    rs.setField(QStringLiteral("DM_SX2"), settings.outgoing.text2);
    rs.setField(QStringLiteral("DID_D_SX1"), settings.outgoing.list);
    rs.setField(QStringLiteral("IS_Dir"), settings.picturesInFolder ? 1 : 0);
    rs.setField(QStringLiteral("Pic_Dir"), settings.pictureFolder);
    if (settings.logo.isEmpty()) {
        // A typed Null is stored in both columns rather than an empty blob and a zero size.
        rs.setField(QStringLiteral("Pic_Logo"), QVariant(QMetaType::fromType<QByteArray>()));
        rs.setField(QStringLiteral("Size_Logo"), QVariant(QMetaType::fromType<int>()));
    } else {
        rs.setField(QStringLiteral("Pic_Logo"), settings.logo);
        rs.setField(QStringLiteral("Size_Logo"), int(settings.logo.size()));
    }
    return saveRecordset(rs);
}

void applyProgramSettings(const ProgramSettings &settings)
{
    Session::companyName = settings.companyName;
    Session::companyAddress = settings.companyAddress;
    Session::outgoingExtraLabel1 = settings.outgoing.text1;
    Session::outgoingExtraLabel2 = settings.outgoing.text2;
    Session::outgoingExtraListLabel = settings.outgoing.list;
    Session::picturesInFolder = settings.picturesInFolder;
    Session::pictureFolder = settings.pictureFolder;
}

QString normalizedPictureFolder(const QString &typed)
{
    QString folder = typed.trimmed();
    // Example: "/srv/letters/" becomes "/srv/letters". The root "/" has size 1 and stays as it is.
    if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

bool pictureFolderUsable(const QString &folder)
{
    const QFileInfo info(folder);
    // A relative path would depend on the folder the program happened to start in.
    if (folder.isEmpty() || !info.isAbsolute() || !info.isDir())
        return false;
    // The root itself, also through a link, is no place for a program's files.
    if (QDir(info.canonicalFilePath()).isRoot())
        return false;
    // Permissions, a read-only file system and ACLs all answer the one question that counts.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".velor-probe-XXXXXX")));
    // The file is not removed automatically, so the return value of remove() reports whether
    // deleting in the folder works. The file is closed first, so remove() can delete it.
    probe.setAutoRemove(false);
    if (!probe.open())
        return false;
    probe.close();
    return probe.remove();
}
