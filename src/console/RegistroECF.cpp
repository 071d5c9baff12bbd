/*
 * Registers the terminal's fiscal device when Tb_ECF is still empty, and leaves at once when it
 * has a row. Form_Activate drives the work: it checks what the local file already holds, has the
 * device read into the shared EstadoGlobal, and then lets grava copy that state into rows. The
 * readings must therefore come before grava, which takes its values from the shared state and not
 * from arguments. The database steps share the cursor Ado_Parametros, so each opening takes the
 * place of the one before. Progress runs through barra and fase, whose callbacks may be unset.
 */
#include "console/RegistroECF.h"

#include "base/ErroConfiguracao.h"
#include "base/Mensagens.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "fiscalday/Atualiza_Tb_ECF_Servidor.h"

#include <QLocale>
#include <QSqlError>
#include <cstdlib>

namespace lumivo {

namespace {

const QString ObsForma = QStringLiteral("FORMA DE PAGAMENTO PROGRAMADA NO ECF");
const QString ObsAliquota = QStringLiteral("ALIQUOTA PROGRAMADA NO ECF");

QLocale brasil() {
    QLocale br(QLocale::Portuguese, QLocale::Brazil);
    br.setNumberOptions(QLocale::OmitGroupSeparator);
    return br;
}

// A number in either decimal notation the printer layers give ("17,00", "1700").
std::optional<double> numero(const QString& texto) { return Funcoes_Genericas::numeroDeTexto(texto.trimmed()); }

} // namespace

namespace Comandos_Impressora {

// The rate table comes from the driver's reading; a reading the device refused registers nothing.
bool AliquotasRegistro(Contexto& ctx) {
    // The call comes first because the tests below look at what it leaves behind. BEMATECH is
    // judged by the returned text, DARUMA by CodigoRetornoECF as it stands after the call; NFC-e
    // counts as read whatever the answer, and another technology gives false.
    const QString resposta = RetornoAliquotas(ctx);
    const QString& t = ctx.g->TecnologiaECF;
    if (t == QLatin1String("BEMATECH"))
        return resposta == QLatin1String("OK");
    if (t == QLatin1String("DARUMA"))
        return ctx.g->CodigoRetornoECF == 1;
    return t == QLatin1String("NFC-e");
}

} // namespace Comandos_Impressora

RegistroECF::RegistroECF(Contexto& ctx) : m_ctx(ctx) {}

// The filler is exactly fifteen characters of code 0xFF. trimmed() does not remove them, so they
// are compared after the blanks are gone.
bool RegistroECF::FormaProgramada(const QString& nome) {
    const QString n = nome.trimmed();
    return !n.isEmpty() && n != QString(15, QChar(0x00FF));
}

// With BEMATECH, "T" and "17,00" give "T17,00". With another technology, "1700" is read as 1700,
// divided by 100 and gives the same text. Blank, zero or unreadable rates give an empty string,
// which grava takes as "write no row".
QString RegistroECF::ValorAliquota(const QString& tecnologia, const QString& tipo, const QString& taxa) {
    const QString t = taxa.trimmed();
    if (t.isEmpty() || t == QLatin1String("0000") || t == QLatin1String("0,00"))
        return {};
    auto v = numero(t);
    if (!v)
        return {};
    // Outside BEMATECH the number counts hundredths of a percent.
    if (tecnologia != QLatin1String("BEMATECH"))
        *v /= 100.0;
    // The place of the comma tells how many whole digits there are: 7 becomes "7,00" with the
    // comma at index 1, so a zero is put in front, while "17,00" has it at index 2 and stays.
    const QString pct = brasil().toString(*v, 'f', 2);
    // "#00.00": at least two whole digits.
    return tipo + (pct.indexOf(QLatin1Char(',')) < 2 ? QStringLiteral("0") + pct : pct);
}

void RegistroECF::barra(double v) {
    // The cap lets callers add a step without checking the sum: 92 plus 20 shows 100.
    m_barra = v > 100 ? 100 : v;
    if (vista.barra)
        vista.barra(m_barra);
}

// Each phase starts the bar again from zero. The text is set before MostraAguarde so that the
// events it runs can paint it.
void RegistroECF::fase(const QString& texto) {
    barra(0);
    if (vista.fase)
        vista.fase(texto);
    if (vista.MostraAguarde)
        vista.MostraAguarde();
}

void RegistroECF::leDispositivo() {
    // Each reading leaves its answer in the shared state; one that fails leaves it as it was,
    // and the row takes that value.
    namespace CI = Comandos_Impressora;
    const bool nfce = m_ctx.g->TecnologiaECF == QLatin1String("NFC-e");
    CI::ModeloImpressora(m_ctx);
    barra(m_barra + 7);
    CI::NumeroSerie(m_ctx);
    barra(m_barra + 7);
    CI::NumeroSerieMemoriaFiscal(m_ctx);
    barra(m_barra + 7);
    // The NFC-e has no till or store number to read here; grava takes NumeroCaixa and NumeroLoja
    // from the shared state instead.
    if (!nfce) {
        CI::NumeroCaixa(m_ctx);
        barra(m_barra + 7);
        CI::NumeroLoja(m_ctx);
        barra(m_barra + 7);
    } else {
        // Equals the two skipped steps of 7, so both branches go on from the same point.
        barra(m_barra + 14);
    }
    CI::VersaoFirmware(m_ctx);
    barra(m_barra + 7);
    CI::DataHoraGravacaoSWBasico(m_ctx);
    barra(m_barra + 20);
    barra(100);
}

// The flags say which kinds of PARAMETROS rows are still missing. True means the commit succeeded;
// each failure goes through falhou.
bool RegistroECF::grava(bool formas, bool aliquotas) {
    EstadoGlobal& g = *m_ctx.g;
    Cursor& c = m_ctx.form2->Ado_Parametros;
    const bool nfce = g.TecnologiaECF == QLatin1String("NFC-e");
    ErroBanco erroConexao;
    QSqlDatabase db = c.banco(&erroConexao);
    Transacao tx(db);
    // Rolls back before the error is shown, so the transaction is not left open meanwhile, and
    // returns false so that callers can return its result directly.
    auto falhou = [&](const ErroBanco& e) {
        tx.rollback();
        Funcoes_Genericas::MostraErroConfiguracao(m_ctx, Funcoes_Genericas::FalhaLeitura::de(e));
        return false;
    };
    // When the connection reported no error of its own, the database's last error text explains
    // why the transaction did not start.
    if (!tx.iniciada())
        return falhou(erroConexao.ok() ? ErroBanco{1, db.lastError().text(), c.nome()} : erroConexao);

    g.SQL_Texto = QStringLiteral("SELECT * FROM TB_ECF");
    if (!c.abrirTabela(QStringLiteral("Tb_ECF")))
        return falhou(c.erro());
    c.novo();
    c.definir(QStringLiteral("CodNacECF"), g.CodigoNacionalECF);
    c.definir(QStringLiteral("Marca"), g.TecnologiaECF);
    c.definir(QStringLiteral("PORTACOM"), g.PortaECF);
    c.definir(QStringLiteral("Modelo"), g.RetornoModeloECF.trimmed());
    c.definir(QStringLiteral("Serie_IF"), g.NumeroSerieECF.trimmed());
    // Trimmed in the shared state itself, so later readers see the same value as the row.
    g.NumeroSerieMFD = g.NumeroSerieMFD.trimmed();
    c.definir(QStringLiteral("S_MFD"), g.NumeroSerieMFD);
    c.definir(QStringLiteral("CX"), nfce ? g.NumeroCaixa : g.NumeroCaixaECF.trimmed());
    c.definir(QStringLiteral("LJ"), nfce ? g.NumeroLoja : g.NumeroLojaECF.trimmed());
    c.definir(QStringLiteral("Versao"), g.VersaoSB.trimmed());
    // Ten characters of date, one separator, eight of time: "01/02/2024 10:20:30" splits into
    // "01/02/2024" and "10:20:30". A short or empty text gives blank parts, and their columns are
    // left unset.
    const QString dataSB = g.DataHoraGravacaoSB.mid(0, 10);
    const QString horaSB = g.DataHoraGravacaoSB.mid(11, 8);
    if (!dataSB.trimmed().isEmpty())
        c.definir(QStringLiteral("DataSB"), dataSB);
    if (!horaSB.trimmed().isEmpty())
        c.definir(QStringLiteral("HoraSB"), horaSB);
    c.definir(QStringLiteral("MF_Adicional"), g.MFAdicional.trimmed());
    c.definir(QStringLiteral("Tp_ECF"), nfce ? QStringLiteral("NFC-e") : QStringLiteral("ECF-IF"));
    c.definir(QStringLiteral("Usuario"), QStringLiteral("01"));
    c.definir(QStringLiteral("CNPJ"), g.EmitenteCNPJ.trimmed());
    if (!c.gravar())
        return falhou(c.erro());

    // The filter "1 = 0" matches no row, so the table opens empty, just to insert into. Nothing
    // here looks for an existing key; the caller's flags do that.
    auto adiciona = [&](const QString& chave, const QString& valor, const QString& obs) {
        g.SQL_Texto = QStringLiteral("SELECT * FROM PARAMETROS");
        if (!c.abrirTabela(QStringLiteral("PARAMETROS"), QStringLiteral("1 = 0")))
            return false;
        c.novo();
        c.definir(QStringLiteral("DESCRICAO"), chave);
        c.definir(QStringLiteral("VALOR"), valor);
        c.definir(QStringLiteral("OBS"), obs);
        return c.gravar();
    };
    if (formas) {
        for (int i = 1; i <= 20; ++i) {
            const QString nome = g.FormasPagamentoECF[static_cast<size_t>(i - 1)].trimmed();
            // Keys count from zero and keep the slot's place: with slots 1 and 3 filled, the rows
            // are FORMAP0 and FORMAP2.
            if (FormaProgramada(nome) && !adiciona(QStringLiteral("FORMAP%1").arg(i - 1), nome, ObsForma))
                return falhou(c.erro());
        }
    }
    if (aliquotas) {
        for (int k = 1; k <= 16; ++k) {
            // The two arrays are offset: slot 1 has its type at index 0 but its value at index 1,
            // and becomes ALIQUOTA1.
            const QString valor = ValorAliquota(g.TecnologiaECF, g.TiposAliquotasECF[static_cast<size_t>(k - 1)],
                                                g.ValoresAliquotasECF[static_cast<size_t>(k)]);
            if (!valor.isEmpty() && !adiciona(QStringLiteral("ALIQUOTA%1").arg(k), valor, ObsAliquota))
                return falhou(c.erro());
        }
    }
    // The server address: only into a row that exists.
    g.SQL_Texto = QStringLiteral("SELECT * FROM PARAMETROS WHERE Descricao = 'IPCONEXAO'");
    if (!c.abrirTabela(QStringLiteral("PARAMETROS"), QStringLiteral("DESCRICAO = :d"),
                       {{QStringLiteral(":d"), QStringLiteral("IPCONEXAO")}}))
        return falhou(c.erro());
    if (!c.vazio()) {
        c.primeiro();
        c.definir(QStringLiteral("VALOR"), g.IPServidor.isEmpty() ? QStringLiteral("127.0.0.1") : g.IPServidor);
        if (!c.gravar())
            return falhou(c.erro());
    }
    if (!tx.commit())
        return falhou(ErroBanco{1, db.lastError().text(), c.nome()});
    return true;
}

RegistroECF::Resultado RegistroECF::Form_Activate() {
    EstadoGlobal& g = *m_ctx.g;
    Cursor& c = m_ctx.form2->Ado_Parametros;
    g.RotinaAtual = QStringLiteral("Frm_Instala.Form_Activate");
    barra(0);
    if (vista.MostraAguarde)
        vista.MostraAguarde();
    // Has three outcomes: true or false for rows found or not, and nullopt when the query failed.
    // The error has then been shown already, so callers just return Falhou.
    auto existe = [&](const QString& tabela, const QString& filtro, const Parametros& binds) -> std::optional<bool> {
        if (!c.abrir(QStringLiteral("SELECT * FROM %1%2").arg(tabela, filtro), binds)) {
            Funcoes_Genericas::MostraErroConfiguracao(m_ctx, Funcoes_Genericas::FalhaLeitura::de(c.erro()));
            return std::nullopt;
        }
        return !c.vazio();
    };
    g.SQL_Texto = QStringLiteral("SELECT * FROM TB_ECF");
    const auto temDispositivo = existe(QStringLiteral("Tb_ECF"), {}, {});
    if (!temDispositivo)
        return Resultado::Falhou;
    if (*temDispositivo)
        return Resultado::JaCadastrado;

    fase(QStringLiteral("Habilitando ECF"));
    barra(m_barra + 30);
    leDispositivo();

    // The printer is read before anything is written, so the rows go in one transaction.
    fase(QStringLiteral("Cadastrando Formas de Pagamento"));
    barra(m_barra + 5);
    const QString filtro = QStringLiteral(" WHERE DESCRICAO = :d");
    g.SQL_Texto = QStringLiteral("SELECT * FROM PARAMETROS WHERE Descricao = 'FORMAP0'");
    const auto temFormas = existe(QStringLiteral("PARAMETROS"), filtro, {{QStringLiteral(":d"), QStringLiteral("FORMAP0")}});
    if (!temFormas)
        return Resultado::Falhou;
    if (!*temFormas) {
        Comandos_Impressora::VerificaFormasPagamento(m_ctx);
        // From 5 the bar reaches 100 after nineteen steps, and the limit of 95 ends the loop
        // there.
        for (int i = 1; i <= 20 && m_barra <= 95; ++i)
            barra(m_barra + 5);
    } else {
        if (vista.aguarde)
            vista.aguarde(QStringLiteral("Cadastrando Formas de Pagamento"));
        barra(m_barra + 95);
    }

    fase(QStringLiteral("Cadastrando Aliquotas"));
    barra(m_barra + 10);
    g.SQL_Texto = QStringLiteral("SELECT * FROM PARAMETROS WHERE Descricao = 'ALIQUOTA1'");
    const auto temAliquotas =
        existe(QStringLiteral("PARAMETROS"), filtro, {{QStringLiteral(":d"), QStringLiteral("ALIQUOTA1")}});
    if (!temAliquotas)
        return Resultado::Falhou;
    if (!*temAliquotas) {
        Comandos_Impressora::AliquotasRegistro(m_ctx);
        barra(100);
    } else if (vista.aguarde) {
        vista.aguarde(QStringLiteral("Cadastrando Aliquotas"));
    }

    // Only the kinds whose first key was not found are written, which keeps existing rows from
    // being doubled.
    if (!grava(!*temFormas, !*temAliquotas))
        return Resultado::Falhou;

    // Runs after the local commit, so the device row is already stored when the copy starts.
    if (g.ModoRede)
        PAF::Atualiza_Tb_ECF_Servidor(m_ctx);

    m_ctx.msg->mostrar({QStringLiteral("Aviso"), QStringLiteral("ECF Liberado para Uso no Sistema!"), Icone::Informacao,
                        Botoes::Ok, 1});
    // std::exit does not unwind the stack, so destructors of local objects in the callers do not
    // run on that path.
    if (encerrar)
        encerrar();
    else
        std::exit(EXIT_SUCCESS);
    return Resultado::Registrado;
}

} // namespace lumivo
