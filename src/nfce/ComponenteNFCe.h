#pragma once
// The NFC-e component: our own library in place of the outside one, with the calls the program
// makes of it. This first part answers the certificate's expiry and the component's version;
// the note itself (XML, signature, services, DANFE) joins it later.

#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace lumivo {

struct Contexto;

// A failure of the component, with the description the program shows.
class ErroComponenteNFCe : public std::runtime_error {
public:
    explicit ErroComponenteNFCe(const QString& descricao)
        : std::runtime_error(descricao.toStdString()), m_descricao(descricao) {}
    const QString& descricao() const { return m_descricao; }

private:
    QString m_descricao;
};

class spdNFe {
public:
    // The certificate is a PKCS#12 file: NomeCertificado is its path, absolute or relative to
    // PastaPrograma. The PIN is held in memory only, as handed over by the program.
    QString NomeCertificado;
    QString PastaPrograma;

    void DefineSenhaCertificado(const QString& pin) { m_senha = pin; }
    // Takes the certificate settings of the shared state (name, PIN) and the program folder.
    void ConfiguraCertificado(const Contexto& ctx);

    // Expiry of the configured certificate (local time); a null QDateTime, the zero date, when
    // no certificate is configured or the file holds none. Throws ErroComponenteNFCe when the
    // file cannot be read or opened with the PIN.
    QDateTime ValidadeCertificado() const;

    QString VersaoComponente() const;

    // Where NomeCertificado leads.
    QString ArquivoCertificado() const;

private:
    QString m_senha;
};

} // namespace lumivo
