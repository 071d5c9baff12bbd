#pragma once
// The protected secret store: passwords, the CSC, the certificate PIN, logins and the EAD
// private key. Values are sealed with AES-256-GCM under a per-terminal key file that only the
// program's user can read. Named secrets live in one sealed file beside the key; columns of the
// local database that hold a secret keep the sealed text (proteger/desproteger).

#include <QMap>
#include <QString>
#include <optional>

namespace lumivo {

class CofreSegredos {
public:
    // pasta: the terminal's data folder, where the key file and the secrets file live.
    explicit CofreSegredos(QString pasta);

    // Seals a text; empty in, empty out (an unset secret stays unset).
    [[nodiscard]] std::optional<QString> proteger(const QString& texto);
    // Opens a sealed text; nullopt when it was tampered with or sealed under another key.
    [[nodiscard]] std::optional<QString> desproteger(const QString& selado);
    static bool ehSelado(const QString& texto);

    // Named secrets; `padrao` is returned when the name is not set.
    QString ler(const QString& nome, const QString& padrao = {});
    bool contem(const QString& nome);
    [[nodiscard]] bool gravar(const QString& nome, const QString& valor);
    [[nodiscard]] bool remover(const QString& nome);

    QString arquivoChave() const;
    QString arquivoSegredos() const;

private:
    bool carregarChave(bool criar);
    bool carregarSegredos();
    bool salvarSegredos();

    QString m_pasta;
    QByteArray m_chave;
    bool m_segredosLidos = false;
    QMap<QString, QString> m_segredos; // name -> sealed value
};

} // namespace lumivo
