#pragma once
// Skins: named sets of colours that give the windows the program's own look.
// A skin is registered by name when the program starts; the skin controller
// of the main window puts the chosen one on the whole application, and
// ColoreSkin hands single colours to controls the palette does not reach
// (tree lists, headers).

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPalette>
#include <QString>

#include <memory>

// The "no colour of its own" value: a control given it keeps its colour.
inline const QColor clDefault;

class SkinPainter
{
public:
    virtual ~SkinPainter() = default;
    virtual QString LookAndFeelName() const = 0;
    // The skin's colours by name; empty when the skin has no data.
    virtual const QHash<QString, QColor> &colors() const = 0;

    bool hasSkinData() const { return !colors().isEmpty(); }
    // clDefault for a name the skin does not define.
    QColor color(const QString &name) const { return colors().value(name, clDefault); }
    QPalette palette() const;
};

// The registered skins, by look-and-feel name.
class SkinPainters
{
public:
    static void Register(std::unique_ptr<SkinPainter> painter);
    static void Unregister(const QString &name);
    static const SkinPainter *find(const QString &name);
};

// The colour cColore of the skin cSkin when skins are in use (UseSkin) and
// that skin is registered with data; clDefault otherwise.
QColor ColoreSkin(const QString &cSkin, const QString &cColore);

// Puts a skin on the application, or takes it off. A window that owns one
// as a child is found by the routines that switch the skin at run time.
class SkinController : public QObject
{
    Q_OBJECT

public:
    explicit SkinController(QObject *owner = nullptr);

    QString SkinName;
    bool UseSkins = true;

    void apply() const;

    // The controller that `owner` holds as a direct child; null when none.
    static SkinController *of(const QObject *owner);
};
