/*
 * Loads the sale, company and accountant settings from the server when it answers and from the
 * local copy otherwise, and keeps that copy current. LeParametrosBDRede sets defaults and starts
 * carregar, which picks the case, reads the sale settings and then runs the issuer, invoice,
 * company and accountant steps. A Resultado that holds something is a failure and ends the load,
 * but globals already written stay. Carga carries the cursors and the remembered server answer
 * through these steps, and tables read through the same cursor replace each other's rows.
 */
#include "base/ParametrosRede.h"

#include "base/ConfiguracaoNFe.h"
#include "base/Emitente.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Grava_Config_NFCe.h"

#include <cmath>

namespace lumivo::Funcoes_Genericas {

using LeituraConfig::Resultado;

namespace LeituraConfig {

bool servidorAbre(const Cursor& cursor) {
    // The network cursor may point at a local source, and an open local database must not pass for
    // the server.
    if (!cursor.fonte().ehServidor())
        return false;
    return cursor.banco().isOpen();
}

std::optional<QVariant> campo(const Cursor& c, const QString& nome, FalhaLeitura& falha) {
    // Checked before the column, so a table without rows is reported as having no current record.
    if (c.eof()) {
        falha = {3021, QStringLiteral("BOF ou EOF é verdadeiro, ou o registro atual foi excluído.")};
        return std::nullopt;
    }
    if (!c.temCampo(nome)) {
        falha = falhaItemNaoEncontrado();
        return std::nullopt;
    }
    return c.campo(nome);
}

// Tries a real boolean, then the listed words in any case, then a number, where "-1" is true and
// "0" is false. Null is a failure, not false.
std::optional<bool> booleano(const QVariant& v, FalhaLeitura& falha) {
    if (nulo(v)) {
        falha = falhaUsoInvalidoNulo();
        return std::nullopt;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    for (const char* s : {"true", "verdadeiro", "sim", "yes"})
        if (t.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    // This list holds an accented word, so it is decoded as UTF-8; the list above is plain ASCII.
    for (const char* s : {"false", "falso", "não", "nao", "no"})
        if (t.compare(QString::fromUtf8(s), Qt::CaseInsensitive) == 0)
            return false;
    if (const auto n = numeroDeTexto(t))
        return *n != 0;
    falha = falhaTipoIncompativel();
    return std::nullopt;
}

} // namespace LeituraConfig

std::optional<QString> CentraRodape(const QString& texto) {
    // Halves go to the even number in the default rounding mode: a text 5 short of the width gets
    // 2 blanks in front, one 7 short gets 4. A text one character too long gives -0.5, which
    // rounds to zero and passes, losing its last character in the cut below; one two characters
    // too long is refused.
    const double brancos = std::nearbyint((LarguraCupom - static_cast<double>(texto.size())) / 2.0);
    if (brancos < 0)
        return std::nullopt;
    // A full width of blanks is added behind and then cut, so the line comes out exactly
    // LarguraCupom long whatever the text.
    const QString linha = QString(static_cast<int>(brancos), QLatin1Char(' ')) + texto +
                          QString(LarguraCupom, QLatin1Char(' '));
    return linha.left(LarguraCupom);
}

namespace {

using LeituraConfig::campo;
using LeituraConfig::nulo;

const char* const RodapePadrao1 = "OBRIGADO PELA PREFERENCIA";
const char* const RodapePadrao2 = "VOLTE SEMPRE";
const char* const FantasiaPadrao = "ERRO DE INICIALIZAÇÃO";
constexpr double IndiceICMSPadrao = 34.6;
const char* const CPFVazio = "00000000000";

// Where the settings come from this time.
enum class Caso { ServidorRespondeu, ServidorSemResposta, Isolado };

// The state of one load, passed by reference through its steps. It borrows the context and the
// probe, which must outlive it.
struct Carga {
    Contexto& ctx;
    Mod_ICMP::Sonda& sonda;
    Caso caso = Caso::Isolado;
    std::optional<bool> servidor; // the server database opens; asked once per load
    // Set once opcoesEmpresa has found a company row; LeParametrosBDRede uses it to choose the
    // fallback after a failure.
    bool segundoCaminho = false;

    EstadoGlobal& g() { return *ctx.g; }
    Cursor& local() { return ctx.form2->Ado_Parametros; }
    Cursor& rede() { return ctx.form2->Ado_ParametrosRede; }
    // The database is asked at the first call and the answer kept, so all later steps take the
    // same side. carregar can also set the answer beforehand to avoid the question.
    bool servidorDisponivel() {
        if (!servidor)
            servidor = LeituraConfig::servidorAbre(rede());
        return *servidor;
    }
};

// For columns that must hold a value: Null is a failure, and the destination changes only on
// success.
Resultado texto(const Cursor& c, const char* coluna, QString& destino) {
    FalhaLeitura f;
    const auto v = campo(c, QString::fromLatin1(coluna), f);
    if (!v)
        return f;
    if (nulo(*v))
        return falhaUsoInvalidoNulo();
    destino = v->toString();
    return std::nullopt;
}

// For columns that may be empty: Null is stored as an empty QVariant, and any other value as its
// text.
Resultado variante(const Cursor& c, const char* coluna, QVariant& destino) {
    FalhaLeitura f;
    const auto v = campo(c, QString::fromLatin1(coluna), f);
    if (!v)
        return f;
    destino = nulo(*v) ? QVariant() : QVariant(v->toString());
    return std::nullopt;
}

// Reads into a temporary first, so a footer too long to centre ends in error 5 without touching
// the one held.
Resultado rodape(const Cursor& c, const char* coluna, QString& destino) {
    QString t;
    if (auto f = texto(c, coluna, t))
        return f;
    const auto centrado = CentraRodape(t);
    if (!centrado)
        return FalhaLeitura{5, QStringLiteral("Argumento ou chamada de procedimento inválida")};
    destino = *centrado;
    return std::nullopt;
}

// With seNulo given, Null becomes that value; without it, Null goes to ConverteByte like any other
// value.
Resultado byteDe(const Cursor& c, const char* coluna, int& destino, std::optional<int> seNulo = {}) {
    FalhaLeitura f;
    const auto v = campo(c, QString::fromLatin1(coluna), f);
    if (!v)
        return f;
    if (nulo(*v) && seNulo) {
        destino = *seNulo;
        return std::nullopt;
    }
    const auto b = ConverteByte(*v, f);
    if (!b)
        return f;
    destino = *b;
    return std::nullopt;
}

// Receipt footers and header texts of a Tb_ConVendas row.
Resultado textosVenda(EstadoGlobal& g, const Cursor& c) {
    // The chain stops at the first failure, because a Resultado holding one counts as true. Texts
    // read before it are already in the global state.
    Resultado r;
    (r = rodape(c, "RODAPE1", g.RodapeCupom1)) || (r = rodape(c, "RODAPE2", g.RodapeCupom2)) ||
        (r = variante(c, "FANTASIA", g.NomeFantasia)) || (r = variante(c, "ENDERECO1", g.EnderecoLinha1)) ||
        (r = variante(c, "ENDERECO2", g.EnderecoLinha2)) || (r = texto(c, "FONE", g.TelefoneLoja));
    return r;
}

void textosPadrao(EstadoGlobal& g) {
    g.RodapeCupom1 = QString::fromLatin1(RodapePadrao1);
    g.RodapeCupom2 = QString::fromLatin1(RodapePadrao2);
    g.NomeFantasia = QString::fromUtf8(FantasiaPadrao);
    // An empty text rather than an empty QVariant, so copiaLocal can store it as text and not as
    // Null.
    g.EnderecoLinha1 = QStringLiteral("");
    g.EnderecoLinha2 = QStringLiteral("");
    g.TelefoneLoja.clear();
}

// A missing NLaudo row is a failure and ends the load. A row with a Null value only shows the
// message, keeps the number held and lets the load go on.
Resultado laudoLocal(Carga& k) {
    Cursor& c = k.local();
    if (!c.abrir(QStringLiteral("SELECT * FROM PARAMETROS WHERE DESCRICAO = :d"), {{QStringLiteral(":d"), QStringLiteral("NLaudo")}}))
        return FalhaLeitura::de(c.erro());
    FalhaLeitura f;
    const auto v = campo(c, QStringLiteral("VALOR"), f);
    if (!v)
        return f;
    if (nulo(*v))
        k.ctx.msg->erro(QString::fromUtf8(MensagemLaudo), k.g().TituloSistema);
    else
        k.g().NumeroLaudo = v->toString();
    return std::nullopt;
}

// Reads the sale settings from the current row of the server's Tb_ConVendas, then the report
// number from Tb_SoftWare. An empty Tb_ConVendas fails at its first column, since no defaults are
// used here.
Resultado casoServidor(Carga& k) {
    EstadoGlobal& g = k.g();
    Cursor& c = k.rede();
    if (!c.abrir(QStringLiteral("SELECT * FROM Tb_ConVendas")))
        return FalhaLeitura::de(c.erro());
    Resultado r;
    if ((r = textosVenda(g, c)) || (r = byteDe(c, "Cupom_Adicional", g.CupomAdicional)))
        return r;
    {
        FalhaLeitura f;
        const auto v = campo(c, QStringLiteral("bProdutos"), f);
        if (!v)
            return f;
        const auto b = LeituraConfig::booleano(*v, f);
        if (!b)
            return f;
        g.PesquisaPeloInicio = *b;
    }
    FalhaLeitura f;
    const auto vias = campo(c, QStringLiteral("dVias"), f);
    if (!vias)
        return f;
    // A Null keeps the 1 that LeParametrosBDRede sets before the load.
    if (!nulo(*vias)) {
        const auto n = ConverteInteiro(*vias, f);
        if (!n)
            return f;
        g.NumeroViasDAV = *n;
    }
    const auto servico = campo(c, QStringLiteral("bServico"), f);
    if (!servico)
        return f;
    if (nulo(*servico)) {
        g.CobraServico = 0;
        g.TaxaServico = 0;
    } else {
        const auto b = ConverteByte(*servico, f);
        if (!b)
            return f;
        g.CobraServico = *b;
        // Cleared first, so no earlier rate survives when the charge is off or iTaxa is Null. The
        // rate is read only when bServico is 1.
        g.TaxaServico = 0;
        if (*b == 1) {
            const auto taxa = campo(c, QStringLiteral("iTaxa"), f);
            if (!taxa)
                return f;
            if (!nulo(*taxa)) {
                const auto d = ConverteDouble(*taxa, f);
                if (!d)
                    return f;
                g.TaxaServico = *d;
            }
        }
    }
    // bEstoque of the same row, read after the report number as the settings screen expects.
    int estoque = 1;
    if ((r = byteDe(c, "bEstoque", estoque, 1)))
        return r;

    // This is the same cursor as c: opening Tb_SoftWare drops the Tb_ConVendas row, which is why
    // bEstoque was fetched before it.
    Cursor& sw = k.rede();
    if (!sw.abrir(QStringLiteral("SELECT * FROM Tb_SoftWare")))
        return FalhaLeitura::de(sw.erro());
    if (!sw.vazio()) {
        const auto laudo = campo(sw, QStringLiteral("NLaudo"), f);
        if (!laudo)
            return f;
        if (!nulo(*laudo)) {
            g.NumeroLaudo = laudo->toString();
        } else {
            k.ctx.msg->erro(QString::fromUtf8(MensagemLaudo), g.TituloSistema);
        }
    } else {
        k.ctx.msg->erro(QString::fromUtf8(MensagemLaudo), g.TituloSistema);
    }
    // Stored last, so a failure while reading the report number leaves the flag as it was.
    g.BaixaEstoqueAtiva = estoque;
    return std::nullopt;
}

// Cases without the server: the local copy of the sale settings.
Resultado casoLocal(Carga& k) {
    EstadoGlobal& g = k.g();
    Cursor& c = k.local();
    if (!c.abrir(QStringLiteral("SELECT * FROM Tb_ConVendas ORDER BY ID_ConVendas")))
        return FalhaLeitura::de(c.erro());
    // With the server away, Cupom_Adicional is read from the copy as well, and the stock flag is
    // stored after the report number instead of before it. A failure in laudoLocal then leaves the
    // old flag, while a stand-alone terminal already has the new one.
    const bool semResposta = k.caso == Caso::ServidorSemResposta;
    // Stays 1 when the table is empty or bEstoque is Null.
    int estoque = 1;
    Resultado r;
    if (!c.vazio()) {
        if ((r = textosVenda(g, c)))
            return r;
        if (semResposta) {
            if ((r = byteDe(c, "Cupom_Adicional", g.CupomAdicional)))
                return r;
        }
        // The stock write-off flag is a server setting; its local copy serves while the server
        // is away, as it does on a stand-alone terminal.
        if ((r = byteDe(c, "bEstoque", estoque, 1)))
            return r;
    } else {
        textosPadrao(g);
        g.CupomAdicional = 0;
        g.NumeroViasDAV = 1;
    }
    if (!semResposta)
        g.BaixaEstoqueAtiva = estoque;
    if ((r = laudoLocal(k)))
        return r;
    if (semResposta)
        g.BaixaEstoqueAtiva = estoque;
    return std::nullopt;
}

// An empty text is stored as an empty text, never as Null.
QString naoNulo(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
// Null stays Null and any other value is trimmed; naoNulo guards the case where nothing is left
// after trimming.
QVariant aparado(const QVariant& v) { return nulo(v) ? QVariant() : QVariant(naoNulo(v.toString().trimmed())); }

// The plain texts and the report number into the local copy, all of it or none of it.
Resultado copiaLocal(Carga& k) {
    const EstadoGlobal& g = k.g();
    Cursor& c = k.local();
    ErroBanco e;
    QSqlDatabase db = c.banco(&e);
    if (!db.isOpen())
        return FalhaLeitura::de(e);
    // Spans both tables: a return before the commit below gives up the sale texts together with
    // the report number.
    Transacao t(db);
    if (!c.abrirTabela(QStringLiteral("Tb_ConVendas"), {}, {}, QStringLiteral("ID_ConVendas")))
        return FalhaLeitura::de(c.erro());
    // The copy is one row, created at the first load and overwritten afterwards.
    if (c.vazio())
        c.novo();
    else
        c.primeiro();
    // The footers in memory are filled with blanks to the receipt width. The copy keeps the bare
    // text, which rodape centres again when it is read back.
    c.definir(QStringLiteral("RODAPE1"), naoNulo(g.RodapeCupom1.trimmed()));
    c.definir(QStringLiteral("RODAPE2"), naoNulo(g.RodapeCupom2.trimmed()));
    c.definir(QStringLiteral("FANTASIA"), aparado(g.NomeFantasia));
    c.definir(QStringLiteral("ENDERECO1"), aparado(g.EnderecoLinha1));
    c.definir(QStringLiteral("ENDERECO2"), aparado(g.EnderecoLinha2));
    c.definir(QStringLiteral("FONE"), naoNulo(g.TelefoneLoja.trimmed()));
    if (!c.gravar())
        return FalhaLeitura::de(c.erro());

    if (!c.abrirTabela(QStringLiteral("PARAMETROS"), QStringLiteral("DESCRICAO = :d"),
                       {{QStringLiteral(":d"), QStringLiteral("NLaudo")}}, QStringLiteral("ID_Parametro")))
        return FalhaLeitura::de(c.erro());
    FalhaLeitura f;
    const auto valor = campo(c, QStringLiteral("VALOR"), f);
    if (!valor)
        return f;
    // The row is written only when its value is Null or differs, so an unchanged number causes no
    // update.
    if (nulo(*valor) || valor->toString() != g.NumeroLaudo) {
        c.definir(QStringLiteral("VALOR"), naoNulo(g.NumeroLaudo));
        if (!c.gravar())
            return FalhaLeitura::de(c.erro());
    }
    if (!t.commit())
        return FalhaLeitura{-1, QStringLiteral("Falha ao confirmar a cópia local das configurações de venda")};
    return std::nullopt;
}

// Keeps the server's company options and accountant for the days it is away. Best effort: a file
// without these columns simply has no copy.
void guardaCopia(Cursor& c, const QString& tabela, const QString& chave, const QVariantMap& valores) {
    // Opens the table on the cursor it is given, so whatever the caller was reading through that
    // cursor is gone afterwards.
    QSqlDatabase db = c.banco();
    if (!db.isOpen())
        return;
    Transacao t(db);
    if (!c.abrirTabela(tabela, {}, {}, chave))
        return;
    if (c.vazio())
        c.novo();
    else
        c.primeiro();
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        // Leaves before gravar, so one missing column means that none of the values are saved.
        if (!c.temCampo(it.key()))
            return;
        c.definir(it.key(), it.value());
    }
    // A failed commit is ignored on purpose: the settings are already in memory and only the copy
    // stays old.
    if (c.gravar())
        (void)t.commit();
}

Resultado opcoesEmpresa(Carga& k) {
    EstadoGlobal& g = k.g();
    // Chooses the cursor and the rules below: a server row must be complete and convertible, while
    // the local copy may have gaps.
    const bool servidor = k.servidorDisponivel();
    Cursor& c = servidor ? k.rede() : k.local();
    if (!c.abrir(servidor ? QStringLiteral("SELECT * FROM Tb_Usuario")
                          : QStringLiteral("SELECT * FROM Tb_Usuario ORDER BY ID_Usuario")))
        return FalhaLeitura::de(c.erro());
    // No company row is not a failure; the values held stay, and segundoCaminho stays false.
    if (c.vazio())
        return std::nullopt;
    k.segundoCaminho = true;
    FalhaLeitura f;
    QVariantMap copia;
    if (servidor) {
        Resultado r;
        if ((r = texto(c, "CNPJ", g.CNPJLoja)))
            return r;
        const auto icms = campo(c, QStringLiteral("IND_ICMS"), f);
        if (!icms)
            return f;
        const auto indice = ConverteDouble(*icms, f);
        if (!indice)
            return f;
        g.IndiceICMS = *indice;
        // IND_ISS sets no global here. It is still checked, because it goes into the local copy as
        // a number.
        const auto iss = campo(c, QStringLiteral("IND_ISS"), f);
        if (!iss)
            return f;
        const auto indiceIss = ConverteDouble(*iss, f);
        if (!indiceIss)
            return f;
        if ((r = byteDe(c, "VendaPN", g.VerificaEstoqueVenda)))
            return r;
        // Holds the rates as the server gave them, before the fallback below. A server rate of 0
        // is therefore saved as 0, and the fallback is applied again when the copy is read.
        copia = {{QStringLiteral("IND_ICMS"), *indice},
                 {QStringLiteral("IND_ISS"), *indiceIss},
                 {QStringLiteral("VendaPN"), g.VerificaEstoqueVenda}};
    } else {
        // The local copy: what it holds replaces, a Null keeps the value held.
        const QVariant cnpj = c.campo(QStringLiteral("CNPJ"));
        // A value that cannot be converted is passed over like a Null here, since the failures of
        // these conversions are not returned.
        if (!nulo(cnpj))
            g.CNPJLoja = cnpj.toString();
        if (const QVariant icms = c.campo(QStringLiteral("IND_ICMS")); !nulo(icms))
            if (const auto d = ConverteDouble(icms, f))
                g.IndiceICMS = *d;
        if (const QVariant pn = c.campo(QStringLiteral("VendaPN")); !nulo(pn))
            if (const auto b = ConverteByte(pn, f))
                g.VerificaEstoqueVenda = *b;
    }
    // Applies to both sources: a rate of 0, read or already held, becomes 34.6.
    if (g.IndiceICMS == 0)
        g.IndiceICMS = IndiceICMSPadrao;
    if (servidor)
        guardaCopia(k.local(), QStringLiteral("Tb_Usuario"), QStringLiteral("ID_Usuario"), copia);
    return std::nullopt;
}

// When the accountant's row was saved; nothing for a row saved before the column existed.
std::optional<QDateTime> alteradoEm(Cursor& c) {
    if (!c.temCampo(QStringLiteral("Alterado")))
        return std::nullopt;
    const QVariant v = c.campo(QStringLiteral("Alterado"));
    const QDateTime d = nulo(v) ? QDateTime() : v.toDateTime();
    // An unreadable date counts as no date, so such a row cannot win the comparison in contador.
    return d.isValid() ? std::optional(d) : std::nullopt;
}

// The columns of the accountant's row that a copy carries, as `c` holds them.
QVariantMap linhaContador(Cursor& c) {
    // Columns the source table lacks are left out of the map instead of being entered as Null.
    QVariantMap l;
    for (const char* coluna : {"CNPJ", "CPF", "NOME", "CRC", "ENDERECO", "NUMERO", "COMPL", "BAIRRO", "COD_UF", "UF",
                               "CEP", "FONE", "FAX", "EMAIL", "Alterado"})
        if (c.temCampo(QLatin1String(coluna)))
            l.insert(QLatin1String(coluna), c.campo(QLatin1String(coluna)));
    return l;
}

Resultado contador(Carga& k) {
    EstadoGlobal& g = k.g();
    // Starts as the shared answer but can be turned off below for this step alone, when the local
    // row turns out to be newer.
    bool servidor = k.servidorDisponivel();
    Cursor* cursor = servidor ? &k.rede() : &k.local();
    if (!cursor->abrir(servidor ? QStringLiteral("SELECT * FROM Tb_Contador")
                                : QStringLiteral("SELECT * FROM Tb_Contador ORDER BY ID_Contador")))
        return FalhaLeitura::de(cursor->erro());
    if (servidor && !cursor->vazio()) {
        // A save the server missed (made while it was away) is newer than the server's row: it
        // stays, and goes to the server.
        Cursor& local = k.local();
        // A local table that does not open or is empty ends the comparison, and the server's row
        // is used.
        if (local.abrir(QStringLiteral("SELECT * FROM Tb_Contador ORDER BY ID_Contador")) && !local.vazio()) {
            const auto doServidor = alteradoEm(*cursor), daCopia = alteradoEm(local);
            // A dated copy beats a server row without a date, and otherwise must be strictly
            // later: 10:05 beats 10:00, while equal times keep the server's row.
            if (daCopia && (!doServidor || *daCopia > *doServidor)) {
                guardaCopia(k.rede(), QStringLiteral("Tb_Contador"), QStringLiteral("ID_Contador"), linhaContador(local));
                if (!local.abrir(QStringLiteral("SELECT * FROM Tb_Contador ORDER BY ID_Contador")))
                    return FalhaLeitura::de(local.erro());
                // From here the local row is the source, and the copy back to the local table at
                // the end is skipped.
                servidor = false;
                cursor = &local;
            }
        }
    }
    Cursor& c = *cursor;
    if (c.vazio())
        return std::nullopt;
    FalhaLeitura f;
    const auto cnpj = campo(c, QStringLiteral("CNPJ"), f);
    if (!cnpj)
        return f;
    QVariant cpfLido;
    // A CNPJ takes precedence and the CPF is then left alone. Without one, ContadorCNPJ is emptied
    // and the CPF is tried.
    if (!nulo(*cnpj)) {
        g.ContadorCNPJ = cnpj->toString();
    } else {
        g.ContadorCNPJ.clear();
        const auto cpf = campo(c, QStringLiteral("CPF"), f);
        if (!cpf)
            return f;
        cpfLido = *cpf;
        // Null is read as eleven zeros, so a missing and an all-zero CPF end alike: ContadorCPF
        // keeps its value.
        const QString t = nulo(*cpf) ? QString::fromLatin1(CPFVazio) : cpf->toString();
        if (t != QString::fromLatin1(CPFVazio))
            g.ContadorCPF = t;
    }
    if (servidor) {
        // The whole row, so the terminal's readers (the accountant window, the COTEP file) have
        // it on the days the server is away. A column the server lacks is not copied.
        const QVariant cpf = c.temCampo(QStringLiteral("CPF")) ? c.campo(QStringLiteral("CPF")) : cpfLido;
        QVariantMap copia = linhaContador(c);
        // Replaces the raw values that linhaContador put under these keys with trimmed ones; a
        // Null stays Null.
        copia.insert(QStringLiteral("CNPJ"), aparado(*cnpj));
        copia.insert(QStringLiteral("CPF"), aparado(cpf));
        guardaCopia(k.local(), QStringLiteral("Tb_Contador"), QStringLiteral("ID_Contador"), copia);
    }
    return std::nullopt;
}

// Fixes the case first, because every later step depends on it, then runs the steps in order until
// one fails.
Resultado carregar(Carga& k) {
    EstadoGlobal& g = k.g();
    if (g.ModoRede) {
        Mod_ICMP::VerificaServidor(k.ctx, k.sonda);
        // A ping answered by a machine whose database is closed is a server that does not answer.
        if (g.StatusServidor == Mod_ICMP::IP_SUCCESS && k.servidorDisponivel()) {
            k.caso = Caso::ServidorRespondeu;
        } else {
            k.caso = Caso::ServidorSemResposta;
            // Fixes the answer for the rest of the load, so the later steps use the local copy
            // without trying the server database again.
            k.servidor = false;
        }
    } else {
        k.caso = Caso::Isolado;
    }

    Resultado r;
    if (k.caso == Caso::ServidorRespondeu)
        r = casoServidor(k);
    else
        r = casoLocal(k);
    if (r)
        return r;
    // With the server away, the values came from this very copy, or from the defaults when it is
    // empty, so there is nothing new to store.
    if (k.caso != Caso::ServidorSemResposta && (r = copiaLocal(k)))
        return r;

    if ((r = LeEmitente(k.ctx, k.sonda, k.servidor)))
        return r;
    if ((r = LeConfiguracaoNFe(k.ctx, k.servidorDisponivel())))
        return r;
    if ((r = LeConfiguracaoNFCe(k.ctx)))
        return r;
    // Comes after the issuer, NF-e and NFC-e readings have succeeded; a failure in one of them
    // means this call is not reached.
    Funcoes_NFCe::Grava_Config_NFCe(k.ctx);

    if ((r = opcoesEmpresa(k)))
        return r;
    return contador(k);
}

} // namespace

void LeParametrosBDRede(Contexto& ctx) {
    // This probe lives for the one load; the other overload takes a probe owned by the caller.
    Mod_ICMP::Sonda sonda;
    LeParametrosBDRede(ctx, sonda);
}

void LeParametrosBDRede(Contexto& ctx, Mod_ICMP::Sonda& sonda) {
    EstadoGlobal& g = *ctx.g;
    g.RotinaAtual = QStringLiteral("Funcoes_Genericas_LeParametrosBDRede");
    // Set before the load because some paths do not touch them: a filled local table does not
    // supply the number of copies, and a stand-alone terminal does not read Cupom_Adicional from
    // it.
    g.NumeroViasDAV = 1;
    g.CupomAdicional = 0;
    Carga k{ctx, sonda, Caso::Isolado, std::nullopt, false};
    const Resultado falha = carregar(k);
    if (!falha)
        return;
    // A missing column after the company row was found puts both options on fixed values instead
    // of leaving them half read. The flag stays set through contador, so a column missing there
    // has the same effect.
    if (k.segundoCaminho && falha->numero == ErroItemNaoEncontrado) {
        g.IndiceICMS = IndiceICMSPadrao;
        g.VerificaEstoqueVenda = 0;
    }
    MostraErroConfiguracao(ctx, *falha);
}

} // namespace lumivo::Funcoes_Genericas
