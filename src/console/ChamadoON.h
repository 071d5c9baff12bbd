#pragma once
// The online support call (Frm_ChamadoON) without its widgets: the shop's data shown, the phone
// mask, and the ticket written to the support database at the first configured entry that
// answers, after checking that the shop has no unresolved ticket.
//
// Support entries live in the data folder's lumivo.ini, section SUPORTE: Servidor1..3 (address),
// Tipo1..3 ("VINCULADO" or "DIRETO"), Banco1..3 (catalogue), Porta1..3, ModoSsl1..3 and
// ServidorVinculadoSuporte; the logins and passwords in the secret store (UsuarioSuporte1..3,
// SenhaSuporte1..3). Nothing is built in.
//
// Only the direct kind runs here: the support database is reached through the same PostgreSQL
// driver as the shop's server, which has no linked servers (OPENQUERY). A linked entry would need
// the support tables exposed on that server by a foreign-data wrapper (postgres_fdw) under the
// linked name; until then linked entries are kept in the settings and passed over.

#include "base/Banco.h"
#include "base/Contexto.h"

#include <QList>
#include <QString>
#include <functional>

namespace lumivo {

enum class TipoServidorSuporte { Vinculado, Direto };

struct EntradaSuporte {
    QString endereco;
    TipoServidorSuporte tipo = TipoServidorSuporte::Direto;
    ServidorConfig servidor; // host, catalogue, login, password, port and TLS mode
};

inline constexpr const char* SecaoSuporte = "SUPORTE";

// The three entries in order; an entry without an address is left out.
QList<EntradaSuporte> ServidoresSuporte(Contexto& ctx);
// The linked-server name setting (kept for the linked kind).
QString ServidorVinculadoSuporte(Contexto& ctx);

class ChamadoON {
public:
    explicit ChamadoON(Contexto& ctx);

    // Label texts and the contact box, from the company record.
    QString Lbl_RSocial, Lbl_CNPJ, Lbl_Telefone, Lbl_Cidade;
    QString Combo1 = QStringLiteral("CELULAR");
    QString MaskEdBox1; // as typed, mask characters and all
    QString Txt_Contato;
    void Form_Load();

    // "(##) ####-####" for FIXO, "(##) #####-####" otherwise.
    static QString Mascara(const QString& tipo);
    // The digits of a masked number.
    static QString Digitos(const QString& texto);

    // True when the window is to close (ticket written, or one already open).
    bool Cmd_ChamadoON_Click();
    // True when the user confirmed closing.
    bool Cmd_Cancelar_ChamadoON_Click();

    // Replaceable probes: the machine has an Internet connection; a host answers a ping (the
    // address is in HostTesteInternet).
    std::function<bool()> temInternet;
    std::function<bool(Contexto&)> responde;

private:
    void erro(const QString& frase);

    Contexto& m_ctx;
};

} // namespace lumivo
