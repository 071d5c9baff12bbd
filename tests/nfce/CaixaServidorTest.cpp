// The cash turn and the float and withdrawal vouchers against the test script's PostgreSQL
// server: the copy of the movements (once each, whatever stops it), the report's sums of what
// the server holds, and a whole turn run from the console to its upload.

#include "CaixaNFCeTeste.h"
#include "console/ConsoleTeste.h"
#include "device/Comandos_Impressora.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "fiscalops/OperacoesFiscais.h"
#include "nfce/AcumulaFinalizadoras.h"
#include "nfce/MovimentoCaixa.h"
#include "nfce/VerificaTurno.h"
#include "sale/MovimentoCaixa.h"

namespace lumivo::teste {
namespace {

namespace CI = lumivo::Comandos_Impressora;
namespace FG = lumivo::Funcoes_Genericas;

struct Interrompe {};

class CaixaServidor : public ::testing::Test, public TerminalCaixa {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        srv = std::make_unique<BancoServidor>();
        ASSERT_TRUE(srv->ok()) << srv->erro().toStdString();
        // A terminal in network mode: a stand-alone one never reaches for the server.
        a.g.ModoRede = true;
        a.g.ServidorBD = srv->config();
        responde();
    }
    void TearDown() override { FG::defineGanchoMovimentoCaixa({}); }

    // The server's address answers the ping (or, where no echo can be sent, the last answer
    // was one); a silent server has no address and no last answer.
    void responde() {
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        a.g.StatusServidor = Mod_ICMP::IP_SUCCESS;
    }
    void silencia() {
        a.g.IPServidor.clear();
        a.g.StatusServidor = Mod_ICMP::IP_REQ_TIMED_OUT;
    }
    QString abrir() {
        a.g.TituloOperacaoCaixa = QStringLiteral("Inicio Turno");
        return CI::InicioDia(a.ctx, QStringLiteral("MARIA"));
    }
    // The float or withdrawal dialog confirmed with the box texts.
    bool movimento(TipoMovimentoCaixa tipo, const QString& valor, const QString& finalidade = {}) {
        MovimentoCaixaLogica l(a.ctx, tipo);
        l.fechar = [] {};
        return l.cmdOK_Click(valor, finalidade);
    }
    // A movement recorded with the copy left for later.
    void movimentoLocal(const char* codigo, double valor) {
        a.g.TipoOperacaoNaoFiscal = QLatin1String(codigo);
        a.g.ValorOperacaoNaoFiscal = valor;
        ASSERT_TRUE(FG::GravaMovimentoCaixa(a.ctx));
    }
    // Read on a connection of its own, opened afresh: the copy's may have been ended.
    QStringList servidor(const QString& sql) const {
        const QString nome = QStringLiteral("verifica-caixa");
        QStringList r;
        {
            QSqlDatabase db = QSqlDatabase::contains(nome) ? QSqlDatabase::database(nome, false)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
            db.close();
            db.setHostName(srv->config().host);
            db.setPort(srv->config().porta);
            db.setUserName(srv->config().usuario);
            db.setDatabaseName(srv->config().banco);
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            r = linhas(db, sql);
            db.close();
        }
        return r;
    }
    QStringList valoresServidor() const { return servidor(QStringLiteral("SELECT Valor FROM Tb_NFiscal ORDER BY Valor")); }
    int locais() const { return linhasLocais(QStringLiteral("SELECT COUNT(*) FROM Tb_NFiscal")).value(0).toInt(); }
    std::unique_ptr<BancoServidor> srv;
};

const Caixa kSemConexao{"Lumivo", "Erro! Falha na Conexão com o Servidor!", Icone::Critico, Botoes::Ok, 1};

TEST_F(CaixaServidor, WithdrawalReachesTheServerTaggedWithTheTurn) {
    ASSERT_EQ(abrir(), "OK");
    a.status.historico.clear();
    EXPECT_TRUE(movimento(TipoMovimentoCaixa::Sangria, QStringLiteral("150,00")));
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(a.status.historico, QStringList({"SANGRIA REALIZADA COM SUCESSO!    R$: 150,00", "OK"}));
    EXPECT_EQ(locais(), 0);
    EXPECT_EQ(servidor("SELECT N_Fiscal, MF_Adicional, Modelo_IF, N_Usuario, COO, Denominacao, Data_Fim, Hora_Fim, "
                       "Descricao, Valor, RZ, Finalidade FROM Tb_NFiscal"),
              QStringList({SerieCaixa + "|0|NFC-e|1|0010|01|2026-12-16|10:00:00|SANGRIA|150|57|NULL"}));
    ASSERT_EQ(dialogo->legendas, QStringList({"Inicio do Dia", " Movimento"}));
    const QString voucher = dialogo->textos.value(1);
    for (const char* t : {"MERCADO BOM PRECO LTDA", "CNPJ: 12.345.678/0001-95", "I.E.: 123456789", "SANGRIA",
                          "Data: 16/12/2026 10:00:00", "Valor: 150,00", "OPERADOR", "GERENTE",
                          "NFC-e Versão: 2021 Série: 001", "Fabricação: LU12345678000195001"})
        EXPECT_TRUE(voucher.contains(QString::fromUtf8(t))) << t << "\n" << voucher.toStdString();
    EXPECT_FALSE(voucher.contains(QStringLiteral("FUNDO DE CAIXA")));
}

TEST_F(CaixaServidor, SilentServerKeepsTheRowForTheNextCopy) {
    ASSERT_EQ(abrir(), "OK");
    silencia();
    EXPECT_TRUE(movimento(TipoMovimentoCaixa::Sangria, QStringLiteral("20,00")));
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{kSemConexao});
    EXPECT_EQ(a.status.texto(), "OK") << "the movement itself is complete";
    EXPECT_EQ(locais(), 1);
    EXPECT_TRUE(valoresServidor().isEmpty());

    responde();
    a.msg.caixas.clear();
    EXPECT_TRUE(movimento(TipoMovimentoCaixa::Suprimento, QStringLiteral("1.234,56"), QStringLiteral("TROCO INICIAL")));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    EXPECT_EQ(locais(), 0);
    EXPECT_EQ(servidor("SELECT Denominacao, Descricao, Valor, RZ, Finalidade FROM Tb_NFiscal ORDER BY ID"),
              QStringList({"01|SANGRIA|20|57|NULL", "02|FUNDO DE CAIXA|1234.56|57|TROCO INICIAL"}));
    const QString voucher = dialogo->textos.last();
    for (const char* t : {"FUNDO DE CAIXA", "Valor: 1234,56", "TROCO INICIAL", "Versão: 2021"})
        EXPECT_TRUE(voucher.contains(QString::fromUtf8(t))) << t << "\n" << voucher.toStdString();
}

// The server's session ended during a copy, and the program stopped right after the server's
// commit (before the local rows left): the next copy, or the day upload, puts each row there once.
TEST_F(CaixaServidor, StoppedCopiesPutEachRowThereOnce) {
    movimentoLocal("01", 10);
    movimentoLocal("02", 20);
    FG::defineGanchoMovimentoCaixa([this](const QString& etapa) {
        if (etapa == QLatin1String("insere"))
            encerraSessoesServidor(srv->config());
    });
    EXPECT_FALSE(FG::EnviaMovimentoCaixaServidor(a.ctx));
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{kSemConexao});
    EXPECT_TRUE(valoresServidor().isEmpty());
    EXPECT_EQ(locais(), 2);
    FG::defineGanchoMovimentoCaixa({});
    ASSERT_TRUE(FG::EnviaMovimentoCaixaServidor(a.ctx));
    EXPECT_EQ(valoresServidor(), QStringList({"10", "20"}));
    EXPECT_EQ(locais(), 0);

    for (const bool peloFimDoDia : {false, true}) {
        SCOPED_TRACE(peloFimDoDia ? "day upload" : "next copy");
        movimentoLocal("01", peloFimDoDia ? 40 : 30);
        FG::defineGanchoMovimentoCaixa([](const QString& etapa) {
            if (etapa == QLatin1String("servidor-confirmado"))
                throw Interrompe{};
        });
        EXPECT_THROW(FG::EnviaMovimentoCaixaServidor(a.ctx), Interrompe);
        FG::defineGanchoMovimentoCaixa({});
        EXPECT_EQ(locais(), 1);
        if (peloFimDoDia)
            ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(a.ctx));
        else
            ASSERT_TRUE(FG::EnviaMovimentoCaixaServidor(a.ctx));
        EXPECT_EQ(locais(), 0);
        EXPECT_EQ(linhasLocais(QStringLiteral("SELECT COUNT(*) FROM Tb_Envio_Dia")), QStringList{"0"});
    }
    EXPECT_EQ(valoresServidor(), QStringList({"10", "20", "30", "40"}));
}

// A turn closed at 23:58 while the server was away. The start's turn check sends it just before
// midnight and just after alike: the start no longer looks only for a day closed today.
class TurnoPendenteMeiaNoite : public CaixaServidor, public ::testing::WithParamInterface<const char*> {};

TEST_P(TurnoPendenteMeiaNoite, ClosedTurnGoesAtTheNextStart) {
    ASSERT_EQ(abrir(), "OK");
    a.g.PagamentosCupom = {QStringLiteral("01|12,00|12,00")};
    FG::AcumulaFinalizadoras(a.ctx);
    const ServidorConfig noAr = a.g.ServidorBD;
    a.g.ServidorBD.banco = QStringLiteral("lumivo_inexistente_meia_noite");
    a.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(23, 58)));
    a.g.TituloOperacaoCaixa = QStringLiteral("Fechamento Turno");
    EXPECT_EQ(CI::ReducaoZ(a.ctx, QStringLiteral("Processando Redução Z")), "OK");
    EXPECT_EQ(a.status.texto(), "Servidor não atualizado! Redução Z pendente.");

    a.g.ServidorBD = noAr;
    a.relogio.definir(QDateTime::fromString(QLatin1String(GetParam()), Qt::ISODate));
    FG::VerificaTurno(a.ctx);
    EXPECT_EQ(a.status.texto(), "Caixa Fechado");
    EXPECT_EQ(servidor(QStringLiteral("SELECT Z, Data_Mov FROM Tb_Z")), QStringList{"000057|2026-12-16"});
    EXPECT_EQ(linhasLocais(QStringLiteral("SELECT COUNT(*) FROM Tb_Z")), QStringList{"0"});
    a.msg.caixas.clear();
    ASSERT_EQ(abrir(), "OK") << a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(linhasLocais(QStringLiteral("SELECT Z FROM Tb_Z WHERE Data_Mov IS NULL")), QStringList{"000058"});
}

INSTANTIATE_TEST_SUITE_P(Horas, TurnoPendenteMeiaNoite,
                         ::testing::Values("2026-12-16T23:59:00", "2026-12-17T00:01:00"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param[9] == '6' ? "As2359" : "As0001");
                         });

// A whole turn from the console: the sale menu refuses a closed turn and one of an earlier day,
// the closing report sums what the server holds of this turn, the close goes to the server with
// its totals, and the next turn takes the next number.
TEST_F(CaixaServidor, WholeTurnFromTheConsole) {
    Console console(a.ctx);
    JanelasRoteiro janelas(a.g);
    console.definirJanelas(&janelas);
    a.g.NomeSupervisor = QStringLiteral("MARIA");
    a.g.PermissaoFimTurno = 1;
    const Caixa recusa{"Lumivo", "Turno Fechado ou Pendente de Fechamento", Icone::Critico, Botoes::Ok, 1};

    console.mnvendaitem_Click();
    EXPECT_EQ(a.g.EstadoTurno, 0);
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{recusa});
    a.msg.caixas.clear();

    console.Cmd_InicioDia_Click();
    EXPECT_EQ(a.status.texto(), "OK");
    console.mnvendaitem_Click();
    EXPECT_EQ(a.g.EstadoTurno, 1);
    EXPECT_EQ(janelas.chamadas, QStringList{"frmVendaItem"});

    a.g.PagamentosCupom = {QStringLiteral("01|150,00|120,00")};
    FG::AcumulaFinalizadoras(a.ctx);
    executaSql(local(), QStringLiteral("UPDATE Tb_Finalizadoras SET Valor = 20 WHERE Finalizadora = 'CANCELAMENTO'"));
    ASSERT_TRUE(movimento(TipoMovimentoCaixa::Suprimento, QStringLiteral("100,00")));
    ASSERT_TRUE(movimento(TipoMovimentoCaixa::Sangria, QStringLiteral("30,00")));
    silencia();
    ASSERT_TRUE(movimento(TipoMovimentoCaixa::Sangria, QStringLiteral("5,00"))) << "stays local";
    responde();
    // A row of another device on the server is not this turn's.
    executaSql(srv->banco(), QStringLiteral("INSERT INTO Tb_NFiscal (N_Fiscal, Denominacao, Valor, RZ) "
                                            "VALUES ('OUTRO', '02', 999, 57)"));

    a.relogio.definir(QDateTime(QDate(2026, 12, 17), QTime(7, 30)));
    a.msg.caixas.clear();
    console.mnvendaitem_Click();
    EXPECT_EQ(a.g.EstadoTurno, 2);
    EXPECT_TRUE(a.status.historico.contains("Realizar Fechamento de Turno"));
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{recusa});

    a.msg.caixas.clear();
    a.msg.responder(Resposta::Sim);
    console.Cmd_FimDia_Click();
    EXPECT_EQ(a.msg.textos(), QStringList({"Deseja realmente executar o fim do turno ?",
                                           "Fim do Turno gravado (Tb_Z).\nO caixa está fechado: novas vendas somente "
                                           "após o próximo Inicio do Dia."}));
    EXPECT_EQ(a.status.texto(), "Caixa Fechado") << "the panel's closed state, as before the turn opened";
    EXPECT_EQ(a.g.EstadoTurno, 0);
    const QString fechamento = dialogo->textos.last();
    for (const char* t : {"Fechamento Turno", "Venda Bruta: 120,00", "Venda Líquida: 100,00", "Fundo de Caixa: 100,00",
                          "Sangria: 30,00", "CANCELAMENTO 20,00 DINHEIRO 120,00 CHEQUE 0,00"})
        EXPECT_TRUE(fechamento.contains(QString::fromUtf8(t))) << t << "\n" << fechamento.toStdString();
    EXPECT_EQ(servidor("SELECT Serie_IF, Z, VB, GT, Cancelamento, Venda_Liquida, Data_Mov, Movimento FROM Tb_Z"),
              QStringList({SerieCaixa + "|000057|120|120|20|100|2026-12-17|1"}));
    EXPECT_EQ(servidor("SELECT Finalizadora, Valor, Z FROM Tb_Finalizadoras ORDER BY ID_Finalizadora"),
              QStringList({"CANCELAMENTO|20|000057", "DINHEIRO|120|000057", "CHEQUE|0|000057"}));
    EXPECT_EQ(valoresServidor(), QStringList({"5", "30", "100", "999"}));
    for (const char* t : {"Tb_Finalizadoras", "Tb_Z", "Tb_NFiscal"})
        EXPECT_EQ(linhasLocais(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), QStringList{"0"}) << t;
    EXPECT_EQ(CI::NumeroReducoes(a.ctx), "0058");

    a.msg.caixas.clear();
    console.mnvendaitem_Click();
    EXPECT_EQ(a.msg.caixas.value(0), recusa);

    // A second end of day: no turn to report nor to close.
    a.msg.caixas.clear();
    a.msg.responder(Resposta::Sim);
    console.Cmd_FimDia_Click();
    EXPECT_EQ(a.msg.textos(), QStringList({"Deseja realmente executar o fim do turno ?", "Caixa Fechado!",
                                           "Erro ao Gravar Fechamento de Turno!"}));
    EXPECT_EQ(a.status.texto(), "ERRO");

    a.msg.caixas.clear();
    console.Cmd_InicioDia_Click();
    EXPECT_EQ(a.status.texto(), "OK");
    EXPECT_EQ(linhasLocais("SELECT DISTINCT Z FROM Tb_Finalizadoras"), QStringList{"000058"});
    EXPECT_EQ(linhasLocais("SELECT Cod_Z, Z, Data_Z FROM Tb_Z"), QStringList{"58|000058|2026-12-17"});
}

} // namespace
} // namespace lumivo::teste
