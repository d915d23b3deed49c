#pragma once
// The program's settings store: the keys and values that the Windows program
// kept in the registry, kept here in INI files with the same key paths and
// value names. The user's file holds every key and is the only one written;
// a system-wide file, when an installer puts one, gives the defaults that the
// user's file does not override. Key paths and value names are looked up
// without regard to letter case, as the registry did.

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace platform
{

// The key paths and value names the program uses, spelled once.
namespace registry
{
inline constexpr char ProgramKey[] = "SOFTWARE/Morvel/lantica";
inline constexpr char MakerKey[] = "SOFTWARE/Morvel";
inline constexpr char RecentFilesKey[] = "SOFTWARE/Morvel/lantica/MRU";
inline constexpr char RuvelKey[] = "SOFTWARE/Morvel/Ruvel";
inline constexpr char TelmorKey[] = "SOFTWARE/Morvel/telmor";

inline constexpr char BinPath[] = "BinPath";
inline constexpr char TempPath[] = "TempPath";
inline constexpr char TestiPath[] = "TestiPath";
inline constexpr char DataPath[] = "DataPath";
inline constexpr char SystemPath[] = "SystemPath";
inline constexpr char CommonPath[] = "CommonPath";
inline constexpr char RecentFiles[] = "MAIN";

// The maker's contacts, under MakerKey; the installer's system-wide file
// gives them.
inline constexpr char MakerCompany[] = "Societa";
inline constexpr char MakerAddress[] = "Indirizzo";
inline constexpr char MakerPhone[] = "Telefono";
inline constexpr char MakerFax[] = "Fax";
inline constexpr char MakerSupportPhone[] = "TelefonoAssistenza";
inline constexpr char MakerWebSite[] = "SitoWeb";
inline constexpr char MakerInfoEmail[] = "EmailInformazioni";
inline constexpr char MakerSupportEmail[] = "EmailAssistenza";
// The maker's pages of frequent questions and of the latest changes.
inline constexpr char MakerFaqPage[] = "PaginaFAQ";
inline constexpr char MakerNewsPage[] = "PaginaNovita";
} // namespace registry

class Settings
{
public:
    struct Files {
        QString user;   // read and written
        QString system; // read only; may be empty or missing
    };

    // ~/.config/Morvel/lantica.ini and the first Morvel/lantica.ini of the
    // system configuration folders (/etc/xdg/...).
    static Files standardFiles();
    // The files every Settings object opens from now on; tests point them
    // into a temporary folder.
    static void useFiles(const Files &files);
    static void useStandardFiles();
    static Files currentFiles();

    Settings();
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    // A key exists when either file holds a value or a sub-key under it.
    bool keyExists(const QString &key) const;
    bool valueExists(const QString &key, const QString &name) const;
    // The user's value, else the system-wide one, else an empty text.
    QString readString(const QString &key, const QString &name) const;

    // True when the user's file can be created or rewritten.
    bool isWritable() const;
    // Writes into the user's file, keeping the spelling of a key or value
    // that is already there. False when the file cannot be written.
    bool writeString(const QString &key, const QString &name, const QString &value);
    // Flushes the user's file; false when it could not be written.
    bool sync();

private:
    std::unique_ptr<QSettings> m_user;
    std::unique_ptr<QSettings> m_system;
};

} // namespace platform
