#pragma once
// The fiscal code of a natural person (codice fiscale), computed from
// surname, name, birth date, sex and birthplace. A part that cannot be
// computed is left blank, so an incomplete code still has 16 characters but
// holds blanks and ends with one.

#include <QObject>
#include <QString>

class TDataSet;

// The check character of the tax code's rule over a text of digits and
// capitals: odd places by the rule's table, even places by their value. The
// tax code and the Italian bank account's CIN both end with it.
QChar CarattereDiControlloAlterno(const QString &cTesto);

class TCodiceFiscale : public QObject
{
    Q_OBJECT

public:
    explicit TCodiceFiscale(QObject *owner = nullptr);

    QString Versione() const { return QStringLiteral("1.08a"); }

    QString Cognome() const { return m_cognome; }
    void SetCognome(const QString &cValore) { m_cognome = cValore; }
    QString Nome() const { return m_nome; }
    void SetNome(const QString &cValore) { m_nome = cValore; }
    // dd/MM/yyyy; a text that is no date is reported ("Data non valida") and
    // leaves the property empty.
    QString DatadiNascita() const { return m_dataDiNascita; }
    void SetDatadiNascita(const QString &cValore);
    // "MASCHILE" or "FEMMINILE", in any case.
    QString Sesso() const { return m_sesso; }
    void SetSesso(const QString &cValore) { m_sesso = cValore; }
    QString LuogodiNascita() const { return m_luogoDiNascita; }
    void SetLuogodiNascita(const QString &cValore) { m_luogoDiNascita = cValore; }
    // The province of the birthplace, where the party has one: it chooses
    // among places that share the birthplace's name.
    QString ProvinciadiNascita() const { return m_provinciaDiNascita; }
    void SetProvinciadiNascita(const QString &cValore) { m_provinciaDiNascita = cValore; }
    // The municipalities (fields COMUNE and CODICE, and PROVINCIA and
    // SOPPRESSO where present) in which the birthplace is looked up without
    // regard to case; not owned.
    TDataSet *DataSetCOMUNI() const { return m_comuni; }
    void SetDataSetCOMUNI(TDataSet *comuni) { m_comuni = comuni; }

    QString CodiceFiscale() const { return m_codiceFiscale; }
    void SetCodiceFiscale(const QString &cValore) { m_codiceFiscale = cValore; }
    // The cadastral code found for the birthplace, or 4 blanks.
    QString CodiceComune() const { return m_codiceComune; }
    bool Valido() const { return m_valido; }

    // Computes CodiceFiscale and CodiceComune and returns the code. A
    // birthplace whose name fits several places that the province does not
    // tell apart is reported and leaves the code incomplete.
    QString Calcola();
    // Valido := the code is not empty and its 16th character is the check
    // character of the first 15.
    void Verifica();

    // The check character of a code's first 15 characters.
    static QChar carattereDiControllo(const QString &cCodice);

private:
    QString m_cognome;
    QString m_nome;
    QString m_dataDiNascita;
    QString m_sesso = QStringLiteral("Femminile");
    QString m_luogoDiNascita;
    QString m_provinciaDiNascita;
    TDataSet *m_comuni = nullptr;
    QString m_codiceFiscale;
    QString m_codiceComune = QStringLiteral("    ");
    bool m_valido = true;
};
