// The copy of the closed sales to the server, on a real SQLite file and a real PostgreSQL
// database: the columns the server gets, the receipts that stay (in progress, not yet issued),
// the stock, the customer's purchase, the queued cancellations, and a run cut at every step
// between its statements and finished by the next run with nothing lost or doubled.
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "salerecord/Cancela_Cupom.h"
#include "salerecord/Estoque_Servidor.h"
#include "salerecord/ReplicacaoTeste.h"
#include "support/LinhasBanco.h"

#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

class SincronizaRede : public ::testing::Test {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        servidor.emplace();
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        t.emplace(servidor->config());
    }
    QSqlDatabase srv() const { return servidor->banco(); }
    QSqlDatabase local() const { return t->local(); }
    int servidorConta(const QString& tabela) const { return contaLinhas(srv(), tabela); }

    std::optional<BancoServidor> servidor;
    std::optional<TerminalReplicacao> t;
};

TEST_F(SincronizaRede, UmaVendaVaiComAsRegrasDasColunasEDeixaOLocal) {
    t->a.g.ControleAcesso = 0;
    t->a.g.VendedorObrigatorio = 1;
    estoqueInicial(srv(), 1, QStringLiteral("10"));
    executaSql(srv(), QStringLiteral("INSERT INTO CLIENTES (CPF, NOME) VALUES ('12345678909', 'ANA')"));
    CupomTeste c;
    c.itens = {ItemTeste{1, QStringLiteral("2.5"), 0, 0, QStringLiteral("0"), QString(80, u'X')},
               ItemTeste{2, QStringLiteral("1"), 0, 0, QStringLiteral("0"), QStringLiteral("SEM ESTOQUE")}};
    c.pagamentos = {QStringLiteral("5.00"), QStringLiteral("5.50")};
    c.extra = {{"Op_Caixa", " MARIA "}, {"Vendedor", " JOAO "}, {"Email_Danfe", "  ana@exemplo.com.br "},
               {"Doc", "12345678909"}, {"Valor_Desconto", "0.35"}};
    gravaCupomLocal(local(), c);
    // The sale on screen: no net total yet, so it stays with its Movimento quantity.
    CupomTeste emCurso;
    emCurso.ccf = 2;
    emCurso.coo = QStringLiteral("000002");
    emCurso.fechado = false;
    emCurso.itens = {ItemTeste{1, QStringLiteral("4")}};
    emCurso.pagamentos = {};
    gravaCupomLocal(local(), emCurso);

    t->copia();

    EXPECT_EQ(t->rede, QStringList{QStringLiteral("ON-LINE")});
    EXPECT_EQ(t->timerParado, 1);
    const auto cupons = linhasVenda(srv(), QStringLiteral("SELECT * FROM Tb_Cupom"));
    ASSERT_EQ(cupons.size(), 1);
    const QVariantMap& s = cupons.first();
    EXPECT_EQ(s["S_FISCAL"].toString(), SerieTeste);
    EXPECT_EQ(s["COO"].toString(), "000001");
    EXPECT_EQ(s["CCF"].toLongLong(), 1);
    EXPECT_EQ(s["DATA"].toDate(), QDate(2026, 12, 16));
    EXPECT_EQ(Exato::doBanco(s["VALOR_LIQUIDO"], 2), 1050);
    EXPECT_EQ(Exato::doBanco(s["VALOR_DESCONTO"], 2), 35);
    EXPECT_TRUE(s["OP_CAIXA"].isNull()) << "access control off";
    EXPECT_EQ(s["VENDEDOR"].toString(), "JOAO");
    EXPECT_EQ(s["EMAIL_DANFE"].toString(), "ana@exemplo.com.br");
    for (const char* col : {"CHAVE_NFCE", "PROTOCOLO", "OCORRENCIA", "MOD_EMISSAO"})
        EXPECT_TRUE(s[col].isNull()) << col;

    const auto itens = linhasVenda(srv(), QStringLiteral("SELECT * FROM Tb_ItemXCupom ORDER BY Id_Item"));
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0]["COD_CUPOM"], s["COD_CUPOM"]);
    EXPECT_EQ(itens[0]["DESCRICAO"].toString(), QString(50, u'X'));
    EXPECT_EQ(itens[0]["CCF"].toLongLong(), 1);
    for (const char* col : {"ESTOQUE_BAIXADO", "BMOV", "CBENEF"})
        EXPECT_TRUE(itens[0][col].isNull()) << col;
    const auto pags = linhasVenda(srv(), QStringLiteral("SELECT * FROM Tb_FinalizadoraXCupom ORDER BY ID"));
    ASSERT_EQ(pags.size(), 2);
    EXPECT_EQ(pags[0]["MODELO"].toString(), "MP-4000 TH FI");
    EXPECT_EQ(pags[1]["CCF"].toLongLong(), 1);
    EXPECT_EQ(Exato::doBanco(pags[1]["VALOR"], 2), 550);

    // Stock: 10 - 2,5; a product without a stock row gets one.
    EXPECT_EQ(estoqueServidor(srv(), 1), 7500);
    EXPECT_EQ(estoqueServidor(srv(), 2), -1000);
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT Dt_Venda FROM Tb_Estoque WHERE Codigo = 1")).toDate(),
              QDate(2026, 12, 16));
    const auto cliente = linhasVenda(srv(), QStringLiteral("SELECT Data_Compra, Valor_Compra FROM CLIENTES"));
    EXPECT_EQ(cliente.first()["DATA_COMPRA"].toDate(), QDate(2026, 12, 16));
    EXPECT_EQ(Exato::doBanco(cliente.first()["VALOR_COMPRA"], 2), 1050);

    // Locally only the sale in progress is left, with its own quantity still to leave the stock.
    EXPECT_EQ(linhasVenda(local(), QStringLiteral("SELECT CCF FROM Tb_Cupom")).size(), 1);
    EXPECT_EQ(valorSql(local(), QStringLiteral("SELECT CCF FROM Tb_Cupom")).toLongLong(), 2);
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_ItemXCupom")), 1);
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_FinalizadoraXCupom")), 0);
    const auto mov = linhasVenda(local(), QStringLiteral("SELECT CODIGO, QD FROM Movimento ORDER BY CODIGO"));
    ASSERT_EQ(mov.size(), 1);
    EXPECT_EQ(mov[0]["CODIGO"].toLongLong(), 1);
    EXPECT_EQ(Exato::doBanco(mov[0]["QD"], 3), 4000);

    // The close's run followed by the timer's: nothing more goes.
    t->copia();
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 1);
    EXPECT_EQ(estoqueServidor(srv(), 1), 7500);
}

TEST_F(SincronizaRede, OperadorSoComControleDeAcessoEVendedorSoComAOpcao) {
    t->a.g.ControleAcesso = 1;
    t->a.g.VendedorObrigatorio = 0;
    CupomTeste c;
    c.extra = {{"Op_Caixa", " MARIA "}, {"Vendedor", " JOAO "}};
    gravaCupomLocal(local(), c);
    t->copia();
    const auto s = linhasVenda(srv(), QStringLiteral("SELECT Op_Caixa, Vendedor FROM Tb_Cupom"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0]["OP_CAIXA"].toString(), "MARIA");
    EXPECT_TRUE(s[0]["VENDEDOR"].isNull());
}

TEST_F(SincronizaRede, SemRespostaAoPingSoMostraOffLine) {
    gravaCupomLocal(local(), CupomTeste{});
    executaSql(local(), QStringLiteral("INSERT INTO Tb_Cancela_CF (S_Fiscal, COO, CCF) VALUES ('S', '000009', 9)"));
    t->sonda.status = Mod_ICMP::IP_REQ_TIMED_OUT;
    t->copia();
    EXPECT_EQ(t->rede, QStringList{QStringLiteral("OFF-LINE")});
    EXPECT_EQ(t->timerParado, 0);
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 0);
    for (const char* tabela : {"Tb_Cupom", "Tb_ItemXCupom", "Tb_FinalizadoraXCupom", "Movimento", "Tb_Cancela_CF"})
        EXPECT_EQ(contaLinhas(local(), QString::fromLatin1(tabela)), 1) << tabela;
}

// One run copies receipts of one shape and of another in turn: each statement it runs again takes
// the new receipt's values, none of the last one's.
TEST_F(SincronizaRede, CuponsDeFormasAlternadasNumaCopiaLevamCadaUmSeusValores) {
    const QList<QList<ItemTeste>> formas = {{ItemTeste{1, QStringLiteral("1")}},
                                            {ItemTeste{2, QStringLiteral("2")}, ItemTeste{3, QStringLiteral("3")}},
                                            {ItemTeste{4, QStringLiteral("4")}}};
    for (int k = 0; k < formas.size(); ++k) {
        CupomTeste c;
        c.ccf = k + 1;
        c.coo = QStringLiteral("%1").arg(k + 1, 6, 10, QLatin1Char('0'));
        c.itens = formas[k];
        c.pagamentos = {QStringLiteral("%1.00").arg(k + 1)};
        gravaCupomLocal(local(), c);
    }
    t->copia();
    EXPECT_EQ(linhasSql(srv(), QStringLiteral("SELECT c.CCF || ':' || i.Cod_Produto || ':' || CAST(i.QD AS NUMERIC(9,1)) "
                                              "FROM Tb_Cupom c JOIN Tb_ItemXCupom i ON i.Cod_Cupom = c.Cod_Cupom "
                                              "ORDER BY c.CCF, i.Id_Item")),
              (QStringList{"1:1:1.0", "2:2:2.0", "2:3:3.0", "3:4:4.0"}));
    EXPECT_EQ(linhasSql(srv(), QStringLiteral("SELECT CCF || ':' || CAST(Valor AS NUMERIC(9,2)) FROM Tb_FinalizadoraXCupom "
                                              "ORDER BY CCF")),
              (QStringList{"1:1.00", "2:2.00", "3:3.00"}));
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 0);
}

// The copy's server connection stays open on the worker for the next copy (no new server
// process per sale); one the server dropped meanwhile is opened again and the sale still goes.
TEST_F(SincronizaRede, ConexaoDoServidorServeAsCopiasSeguintesEVoltaSeCair) {
    auto outras = [&] {
        return linhasSql(srv(), QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                               "AND pid <> pg_backend_pid() ORDER BY pid"));
    };
    auto vende = [&](qint64 ccf) {
        CupomTeste c;
        c.ccf = ccf;
        c.coo = QStringLiteral("%1").arg(ccf, 6, 10, QLatin1Char('0'));
        gravaCupomLocal(local(), c);
        t->copia();
    };
    vende(1);
    ASSERT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 1) << t->log().toStdString();
    const QStringList depoisDaPrimeira = outras();
    ASSERT_FALSE(depoisDaPrimeira.isEmpty());
    vende(2);
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 2) << t->log().toStdString();
    EXPECT_EQ(outras(), depoisDaPrimeira);

    for (const QString& pid : depoisDaPrimeira)
        executaSql(srv(), QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.toInt()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outras().isEmpty(); }, 60000));
    vende(3);
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 3) << t->log().toStdString();
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 0);
}

// A silent loopback port: it takes the connection and never answers (a hung server).
struct PortaSilenciosa {
    PortaSilenciosa() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&endereco), tamanho) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
            porta = ntohs(endereco.sin_port);
    }
    ~PortaSilenciosa() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    int porta = 0;
};

TEST_F(SincronizaRede, PingRespondeMasOServidorNaoAtendeNadaSePerde) {
    gravaCupomLocal(local(), CupomTeste{});
    std::optional<PortaSilenciosa> silenciosa(std::in_place);
    ASSERT_GT(silenciosa->porta, 0);
    // Closed: a port where nothing listens refuses at once.
    for (int porta : {silenciosa->porta, 1}) {
        t->a.g.ServidorBD.porta = porta;
        t->a.g.ServidorBD.timeoutSegundos = 1;
        t->copia();
        EXPECT_EQ(t->rede.last(), QStringLiteral("ON-LINE"));
        EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 1) << porta;
        EXPECT_EQ(contaLinhas(local(), QStringLiteral("Movimento")), 1) << porta;
    }
    silenciosa.reset();
    EXPECT_EQ(t->log().count(QStringLiteral("servidor não conectado")), 2) << t->log().toStdString();
}

// While a silent server makes the copy wait its connect limit, the window thread goes on: its
// timers run (the screen repaints), and nothing is lost.
TEST_F(SincronizaRede, ServidorSilenciosoNaoParaAJanela) {
    gravaCupomLocal(local(), CupomTeste{});
    PortaSilenciosa silenciosa;
    ASSERT_GT(silenciosa.porta, 0);
    t->a.g.ServidorBD.porta = silenciosa.porta;
    t->a.g.ServidorBD.timeoutSegundos = 1;
    int batidas = 0;
    QTimer relogio;
    relogio.setInterval(10);
    QObject::connect(&relogio, &QTimer::timeout, [&batidas] { ++batidas; });
    relogio.start();
    t->copia();
    relogio.stop();
    EXPECT_GT(batidas, 0) << "the window thread stood still while the server was silent";
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 1);
    EXPECT_TRUE(t->log().contains(QStringLiteral("servidor não conectado"))) << t->log().toStdString();
}

// The copy's kept connection falls silent: its server process frozen (as a hung server whose
// host still answers the ping), mid-run or between runs. Each call waits no longer than the
// connect limit: the sale in hand stays here, and the next check opens a new connection that
// takes it.
TEST_F(SincronizaRede, ConexaoGuardadaQueSilenciaNaoPrendeACopia) {
    t->a.g.ServidorBD.timeoutSegundos = 2; // a busy machine's slow answer is not silence
    auto processosDaCopia = [&] {
        QList<pid_t> r;
        for (const QString& pid : linhasSql(srv(), QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = "
                                                                  "current_database() AND pid <> pg_backend_pid() AND "
                                                                  "backend_type = 'client backend'")))
            r << static_cast<pid_t>(pid.toInt());
        return r;
    };
    QList<pid_t> parados;
    struct Continua {
        QList<pid_t>& pids;
        ~Continua() {
            for (pid_t p : pids)
                ::kill(p, SIGCONT);
        }
    } continua{parados};
    auto para = [&](const QList<pid_t>& pids) {
        for (pid_t p : pids) {
            ASSERT_EQ(::kill(p, SIGSTOP), 0);
            parados << p;
        }
    };
    auto vende = [&](qint64 ccf) {
        CupomTeste c;
        c.ccf = ccf;
        c.coo = QStringLiteral("%1").arg(ccf, 6, 10, QLatin1Char('0'));
        gravaCupomLocal(local(), c);
    };
    vende(1);
    t->copia();
    ASSERT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 1) << t->log().toStdString();
    const QList<pid_t> primeira = processosDaCopia();
    ASSERT_FALSE(primeira.isEmpty());

    // Mid-run: the check answered, the receipt's statements meet silence.
    vende(2);
    Sintegra::defineGanchoReplicacao([&](const QString& etapa) {
        if (etapa == QLatin1String("cupom") && parados.isEmpty())
            para(primeira);
    });
    t->copia();
    Sintegra::defineGanchoReplicacao({});
    ASSERT_FALSE(parados.isEmpty());
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 1) << "the sale waits for the next copy";
    EXPECT_TRUE(t->log().contains(QStringLiteral("servidor sem resposta"))) << t->log().toStdString();
    t->copia();
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 2) << t->log().toStdString();

    // Between runs: the kept connection's check meets silence, and a new one takes the sale.
    QList<pid_t> segunda;
    for (pid_t p : processosDaCopia())
        if (!parados.contains(p))
            segunda << p;
    ASSERT_FALSE(segunda.isEmpty());
    para(segunda);
    vende(3);
    t->copia();
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 3) << t->log().toStdString();
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 0);
}

TEST_F(SincronizaRede, VariosCuponsVaoEmOrdemCadaUmComSeusItens) {
    // Two receipts of one CCF (an earlier day's leftover) and a third one; each keeps its items.
    const qint64 produtos[] = {11, 12, 13};
    const char* coos[] = {"000010", "000011", "000012"};
    const qint64 ccfs[] = {5, 5, 6};
    for (int k = 0; k < 3; ++k) {
        CupomTeste c;
        c.ccf = ccfs[k];
        c.coo = QString::fromLatin1(coos[k]);
        c.itens = {ItemTeste{produtos[k], QStringLiteral("1")}, ItemTeste{produtos[k], QStringLiteral("2")}};
        gravaCupomLocal(local(), c);
    }
    t->copia();
    const auto cupons = linhasVenda(srv(), QStringLiteral("SELECT Cod_Cupom, COO FROM Tb_Cupom ORDER BY Cod_Cupom"));
    ASSERT_EQ(cupons.size(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(cupons[k]["COO"].toString(), QString::fromLatin1(coos[k]));
        const auto itens = linhasVenda(srv(), QStringLiteral("SELECT Cod_Produto FROM Tb_ItemXCupom WHERE Cod_Cupom = %1")
                                                  .arg(cupons[k]["COD_CUPOM"].toLongLong()));
        ASSERT_EQ(itens.size(), 2);
        EXPECT_EQ(itens[0]["COD_PRODUTO"].toLongLong(), produtos[k]);
        EXPECT_EQ(estoqueServidor(srv(), produtos[k]), -3000);
    }
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 0);
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Movimento")), 0);
}

TEST_F(SincronizaRede, NFCeLevaONumeroDaNotaEFicaAteSerEmitida) {
    t->a.g.TecnologiaECF = QStringLiteral("NFC-e");
    t->a.g.NumeroNFCe = 999; // the number of another note: never the copy's CCF
    // nNF 000000123 and 000000124 in their keys; local CCFs 40, 41 and 42.
    const QString chave1 = QStringLiteral("35261212345678000199650010000001231123456780");
    const QString chave2 = QStringLiteral("35261212345678000199650010000001249123456781");
    const QString chave3 = QStringLiteral("35261212345678000199650010000001251123456782");
    CupomTeste autorizada;
    autorizada.ccf = 40;
    autorizada.coo = QStringLiteral("0040");
    autorizada.extra = {{"Chave_NFCe", chave1}, {"Protocolo", "135260000000001"},
                        {"Ocorrencia", "Autorizado o uso da NF-e"}, {"Mod_Emissao", 0}};
    CupomTeste contingencia = autorizada;
    contingencia.ccf = 41;
    contingencia.coo = QStringLiteral("0041");
    contingencia.extra = {{"Chave_NFCe", chave2}, {"Ocorrencia", "CONTINGENCIA"}};
    CupomTeste semResposta = autorizada; // key made, no answer yet: outcome unknown
    semResposta.ccf = 42;
    semResposta.coo = QStringLiteral("0042");
    semResposta.extra = {{"Chave_NFCe", chave3}};
    for (const CupomTeste& c : {autorizada, contingencia, semResposta})
        gravaCupomLocal(local(), c);

    t->copia();

    const auto cupons = linhasVenda(srv(), QStringLiteral("SELECT CCF, Chave_NFCe, Protocolo, Mod_Emissao, Ocorrencia "
                                                          "FROM Tb_Cupom ORDER BY Cod_Cupom"));
    ASSERT_EQ(cupons.size(), 2);
    EXPECT_EQ(cupons[0]["CCF"].toLongLong(), 123);
    EXPECT_EQ(cupons[0]["CHAVE_NFCE"].toString(), chave1);
    EXPECT_EQ(cupons[0]["PROTOCOLO"].toString(), "135260000000001");
    EXPECT_EQ(cupons[0]["MOD_EMISSAO"].toInt(), 0);
    EXPECT_EQ(cupons[1]["CCF"].toLongLong(), 124);
    EXPECT_EQ(cupons[1]["OCORRENCIA"].toString(), "CONTINGENCIA");
    EXPECT_EQ(linhasVenda(srv(), QStringLiteral("SELECT DISTINCT CCF FROM Tb_FinalizadoraXCupom ORDER BY CCF")).size(), 2);
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT MIN(CCF) FROM Tb_FinalizadoraXCupom")).toLongLong(), 123);
    // Items keep the local CCF.
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT MIN(CCF) FROM Tb_ItemXCupom")).toLongLong(), 40);
    EXPECT_EQ(valorSql(local(), QStringLiteral("SELECT CCF FROM Tb_Cupom")).toLongLong(), 42);
}

TEST_F(SincronizaRede, EstoqueMovidoPelaDiferencaEntreVendidoEJaBaixado) {
    // Server stock moves: the write-off and return table, each on its own product.
    struct Caso {
        const char* inicial; // nullptr: no stock row
        const char* qd;
        const char* baixado;
        int status, bMov, statusCupom;
        qint64 esperado; // thousandths
    } casos[] = {
        {"10", "2.5", "0", 0, 0, 0, 7500},       // 10 - 2,5
        {"0", "1", "0", 0, 0, 0, -1000},         // 0 - 1
        {"5", "0.3334", "0", 0, 0, 0, 4667},     // rounded to three places
        {"5", "1", "3", 0, 0, 0, 7000},          // a return of 2 on 3
        {"5", "3", "1", 0, 0, 0, 3000},          // 3 sold, 1 already written off
        {"5", "2", "2", 0, 0, 0, 5000},          // equal: nothing
        {"5", "2", "0", 1, 0, 0, 5000},          // cancelled item
        {"5", "2", "2", 0, 1, 0, 5000},          // billed order item the order wrote off: nothing
        {"5", "2", "0", 0, 1, 0, 3000},          // billed order item the order did not write off
        {"5", "3", "2", 0, 1, 0, 4000},          // billed order item partly written off by the order
        {"5", "2", "2", 1, 1, 0, 7000},          // billed order item cancelled: the order's write-off back
        {"5", "2", "0", 0, 0, 1, 5000},          // cancelled receipt
        {nullptr, "2", "0", 0, 0, 0, -2000},     // no stock row: one is made
    };
    qint64 produto = 100;
    for (const Caso& k : casos) {
        ++produto;
        if (k.inicial)
            estoqueInicial(srv(), produto, QString::fromLatin1(k.inicial));
        CupomTeste c;
        c.ccf = produto;
        c.coo = QString::number(produto);
        c.status = k.statusCupom;
        c.itens = {ItemTeste{produto, QString::fromLatin1(k.qd), k.status, k.bMov, QString::fromLatin1(k.baixado)}};
        gravaCupomLocal(local(), c);
    }
    t->copia();
    produto = 100;
    for (const Caso& k : casos) {
        ++produto;
        EXPECT_EQ(estoqueServidor(srv(), produto), k.esperado) << "produto " << produto;
    }
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 0);
    // A cancelled receipt and a pre-sale item left nothing in Movimento to take out.
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Movimento")), 0);
}

TEST_F(SincronizaRede, BaixaEEstornoNoEstoqueDoServidor) {
    estoqueInicial(srv(), 1, QStringLiteral("10"));
    const QDate hoje(2026, 12, 16);
    ErroBanco e;
    ASSERT_TRUE(Sintegra::Baixa_Estoque(srv(), 1, 2500000, hoje, &e)) << e.descricao.toStdString();
    EXPECT_EQ(estoqueServidor(srv(), 1), 7500);
    ASSERT_TRUE(Sintegra::Estorna_Estoque(srv(), 1, 2000000, hoje, &e));
    EXPECT_EQ(estoqueServidor(srv(), 1), 9500);
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT Dt_Venda FROM Tb_Estoque WHERE Codigo = 1")).toDate(), hoje);
    ASSERT_TRUE(Sintegra::Baixa_Estoque(srv(), 2, 1000000, hoje, &e));
    EXPECT_EQ(estoqueServidor(srv(), 2), -1000);
}

TEST_F(SincronizaRede, ClienteSoComUmCPFIgual) {
    executaSql(srv(), QStringLiteral("INSERT INTO CLIENTES (CPF, NOME) VALUES ('111', 'UM'), ('222', 'DOIS A'), "
                                     "('222', 'DOIS B')"));
    int ccf = 0;
    for (const char* doc : {"111", "222", "333", "   "}) {
        CupomTeste c;
        c.ccf = ++ccf;
        c.coo = QString::number(ccf);
        c.extra = {{"Doc", doc}};
        gravaCupomLocal(local(), c);
    }
    t->copia();
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 4);
    const auto cli = linhasVenda(srv(), QStringLiteral("SELECT CPF, Data_Compra FROM CLIENTES ORDER BY NOME DESC"));
    EXPECT_EQ(cli[0]["DATA_COMPRA"].toDate(), QDate(2026, 12, 16)) << "one match";
    EXPECT_TRUE(cli[1]["DATA_COMPRA"].isNull()) << "two matches";
    EXPECT_TRUE(cli[2]["DATA_COMPRA"].isNull());
}

TEST_F(SincronizaRede, CancelamentoNaFilaAplicadoUmaVezEOSemCupomFica) {
    estoqueInicial(srv(), 1, QStringLiteral("10"));
    CupomTeste c;
    c.ccf = 7;
    c.coo = QStringLiteral("000007");
    c.itens = {ItemTeste{1, QStringLiteral("2")}, ItemTeste{1, QStringLiteral("1")}};
    gravaCupomLocal(local(), c);
    t->copia();
    ASSERT_EQ(estoqueServidor(srv(), 1), 7000);
    // Cancelled while the server was away (the writer trims the serial), and one of a receipt
    // the server never got.
    executaSql(local(), QStringLiteral("INSERT INTO Tb_Cancela_CF (S_Fiscal, COO, CCF) VALUES (?, '000007', 7), "
                                      "(?, '000099', 99)"),
               {SerieTeste, SerieTeste});
    t->copia();
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT Status FROM Tb_Cupom")).toInt(), 1);
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT MIN(Status) FROM Tb_ItemXCupom")).toInt(), 1);
    EXPECT_EQ(estoqueServidor(srv(), 1), 10000);
    const auto fila = linhasVenda(local(), QStringLiteral("SELECT COO FROM Tb_Cancela_CF"));
    ASSERT_EQ(fila.size(), 1);
    EXPECT_EQ(fila[0]["COO"].toString(), "000099");
    EXPECT_TRUE(t->log().contains(QStringLiteral("COO 000099 (CCF 99, série SERIE0000000000001): cupom não encontrado "
                                                 "no servidor; mantido na fila")))
        << t->log().toStdString();
    // Queued again by mistake: the receipt is already cancelled, its stock does not come back twice.
    executaSql(local(), QStringLiteral("INSERT INTO Tb_Cancela_CF (S_Fiscal, COO, CCF) VALUES (?, '000007', 7)"),
               {SerieTeste});
    t->copia();
    EXPECT_EQ(estoqueServidor(srv(), 1), 10000);
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cancela_CF")), 1);
}

TEST_F(SincronizaRede, CancelamentoDeCupomAindaLocalAplicadoNaMesmaCopia) {
    estoqueInicial(srv(), 1, QStringLiteral("10"));
    CupomTeste c;
    c.itens = {ItemTeste{1, QStringLiteral("2")}};
    gravaCupomLocal(local(), c);
    executaSql(local(), QStringLiteral("INSERT INTO Tb_Cancela_CF (S_Fiscal, COO, CCF) VALUES (?, '000001', 1)"),
               {SerieTeste});
    t->copia();
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT Status FROM Tb_Cupom")).toInt(), 1);
    EXPECT_EQ(estoqueServidor(srv(), 1), 10000);
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cancela_CF")), 0);
}

// The server holds the receipt's key with other content (another day, total and items, as a
// counter that started again would give): that is another receipt. The local one keeps its
// rows, the copy stops there, and the log and the console say why.
TEST_F(SincronizaRede, ChaveDoServidorComOutroConteudoParaACopiaSemApagar) {
    executaSql(srv(), QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Status, Valor_Liquido, Data) "
                                     "VALUES (?, '000001', 1, 0, 99, ?)"),
               {SerieTeste, QDate(2026, 1, 5)});
    CupomTeste primeiro;
    primeiro.itens = {ItemTeste{1, QStringLiteral("2")}, ItemTeste{2, QStringLiteral("1")}};
    gravaCupomLocal(local(), primeiro);
    CupomTeste segundo;
    segundo.ccf = 2;
    segundo.coo = QStringLiteral("000002");
    gravaCupomLocal(local(), segundo);
    t->copia();

    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 2) << "nothing left the file";
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_ItemXCupom")), 3);
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_FinalizadoraXCupom")), 2);
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 1) << "the copy stopped at the conflict";
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_ItemXCupom")), 0);
    const QString aviso = QStringLiteral("o cupom COO 000001 (CCF 1, série SERIE0000000000001) já existe no servidor com "
                                         "outro conteúdo (data 05/01/2026 no servidor, 16/12/2026 aqui, total 99,00 no "
                                         "servidor, 10,50 aqui, 0 itens no servidor, 2 aqui)");
    EXPECT_TRUE(t->log().contains(aviso)) << t->log().toStdString();
    EXPECT_TRUE(t->a.status.texto().contains(aviso)) << t->a.status.texto().toStdString();

    // Sorted out on the server (the stray row removed), the next copy takes both.
    executaSql(srv(), QStringLiteral("DELETE FROM Tb_Cupom"));
    t->copia();
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 2);
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 0);
}

// A copied receipt cancelled while the server answers, and the same receipt cancelled while it
// is away and replayed by the next copy: the local day's sums end the same, less what the
// receipt's items added and nothing else.
TEST_F(SincronizaRede, CancelamentoEmFilaBaixaAsSomasDoDiaComoOOnLine) {
    auto cenario = [](TerminalReplicacao& term, const QSqlDatabase& banco, bool servidorFora) {
        estoqueInicial(banco, 1, QStringLiteral("10"));
        CupomTeste c;
        c.itens = {ItemTeste{1, QStringLiteral("2")}, ItemTeste{2, QStringLiteral("3")}};
        gravaCupomLocal(term.local(), c);
        executaSql(term.local(), QStringLiteral("UPDATE Tb_ItemXCupom SET Tp_ST = 'T01'"));
        // The day's sums as the item writer left them: this receipt's items and another sale of product 1.
        executaSql(term.local(), QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES "
                                                "(?, 1, 5, 6.85, '01', ?), (?, 2, 3, 4.11, '01', ?)"),
                   {QDate(2026, 12, 16), SerieTeste, QDate(2026, 12, 16), SerieTeste});
        term.copia();
        EXPECT_EQ(contaLinhas(term.local(), QStringLiteral("Tb_Cupom")), 0);
        term.a.g.NumeroCOO = QStringLiteral("000001");
        term.a.g.ContadorCCF = 1;
        const int porta = term.a.g.ServidorBD.porta;
        if (servidorFora)
            term.a.g.ServidorBD.porta = 1; // nothing listens: the cancellation is queued
        EXPECT_TRUE(Sintegra::Cancela_Ultimo_Cupom(term.a.ctx)) << term.a.msg.textos().join(u'|').toStdString();
        term.a.g.ServidorBD.porta = porta;
        EXPECT_EQ(contaLinhas(term.local(), QStringLiteral("Tb_Cancela_CF")), servidorFora ? 1 : 0);
        term.copia();
        EXPECT_EQ(contaLinhas(term.local(), QStringLiteral("Tb_Cancela_CF")), 0);
        EXPECT_EQ(valorSql(banco, QStringLiteral("SELECT Status FROM Tb_Cupom")).toInt(), 1);
        EXPECT_EQ(estoqueServidor(banco, 1), 10000);
        return linhasVenda(term.local(), QStringLiteral("SELECT Cod_Prod, QD, Val_Liq FROM Tb_60D ORDER BY Cod_Prod"));
    };
    const auto online = cenario(*t, srv(), false);
    BancoServidor outro;
    ASSERT_TRUE(outro.ok()) << outro.erro().toStdString();
    TerminalReplicacao fora(outro.config());
    const auto replay = cenario(fora, outro.banco(), true);
    ASSERT_EQ(online.size(), 2);
    EXPECT_DOUBLE_EQ(online[0]["QD"].toDouble(), 3);
    EXPECT_NEAR(online[0]["VAL_LIQ"].toDouble(), 4.11, 1e-9);
    EXPECT_DOUBLE_EQ(online[1]["QD"].toDouble(), 0);
    EXPECT_NEAR(online[1]["VAL_LIQ"].toDouble(), 0, 1e-9);
    EXPECT_EQ(replay, online);
}

TEST_F(SincronizaRede, ErroDoBancoDesfazOCupomEAProximaCopiaSegueDele) {
    // The server refuses the second receipt's item; the third waits behind it.
    // Statements of the schema are not prepared.
    ASSERT_TRUE(QSqlQuery(srv()).exec(QStringLiteral("ALTER TABLE Tb_ItemXCupom ADD CONSTRAINT qd_teste CHECK (QD < 1000)")));
    const char* qds[] = {"1", "5000", "2"};
    for (int k = 0; k < 3; ++k) {
        CupomTeste c;
        c.ccf = k + 1;
        c.coo = QString::number(k + 1);
        c.itens = {ItemTeste{1, QString::fromLatin1(qds[k])}};
        gravaCupomLocal(local(), c);
    }
    t->copia();
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 1);
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_ItemXCupom")), 1);
    EXPECT_EQ(estoqueServidor(srv(), 1), -1000);
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 2);
    EXPECT_TRUE(t->log().contains(QStringLiteral("Cópia do cupom COO 2 (CCF 2, série SERIE0000000000001) para o "
                                                 "servidor não concluída")))
        << t->log().toStdString();

    ASSERT_TRUE(QSqlQuery(srv()).exec(QStringLiteral("ALTER TABLE Tb_ItemXCupom DROP CONSTRAINT qd_teste")));
    t->copia();
    EXPECT_EQ(linhasVenda(srv(), QStringLiteral("SELECT COO FROM Tb_Cupom ORDER BY Cod_Cupom")).size(), 3);
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT COO FROM Tb_Cupom ORDER BY Cod_Cupom DESC")).toString(), "3");
    EXPECT_EQ(estoqueServidor(srv(), 1), -5003000);
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 0);
}

TEST_F(SincronizaRede, CopiaQueComecaDentroDeOutraNaoRoda) {
    gravaCupomLocal(local(), CupomTeste{});
    int aninhadas = 0;
    Sintegra::defineGanchoReplicacao([&](const QString& etapa) {
        if (etapa == QLatin1String("cupom")) {
            ++aninhadas;
            t->copia(); // the timer firing inside a wait of the first run
        }
    });
    t->copia();
    EXPECT_EQ(aninhadas, 1);
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 1);
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 0);
}

// A run stopped at each point between its statements (as a killed program stops), then the
// next run: every receipt once on the server, its stock moved once, nothing left locally.
class CopiaInterrompida : public SincronizaRede, public ::testing::WithParamInterface<const char*> {};

struct Interrompe {};

TEST_P(CopiaInterrompida, AProximaCopiaTerminaSemPerderNemDobrar) {
    const QString onde = QString::fromLatin1(GetParam());
    estoqueInicial(srv(), 1, QStringLiteral("100"));
    estoqueInicial(srv(), 2, QStringLiteral("100"));
    executaSql(srv(), QStringLiteral("INSERT INTO CLIENTES (CPF, NOME) VALUES ('111', 'UM')"));
    for (int k = 1; k <= 3; ++k) {
        CupomTeste c;
        c.ccf = k;
        c.coo = QString::number(k);
        c.itens = {ItemTeste{1, QStringLiteral("1.5")}, ItemTeste{2, QStringLiteral("2")}};
        c.extra = {{"Doc", "111"}};
        gravaCupomLocal(local(), c);
    }
    executaSql(local(), QStringLiteral("INSERT INTO Tb_Cancela_CF (S_Fiscal, COO, CCF) VALUES (?, '3', 3)"), {SerieTeste});
    int vistas = 0;
    Sintegra::defineGanchoReplicacao([&](const QString& etapa) {
        // The second receipt is where the run stops; the local commit and the queue come once.
        if (etapa == onde &&
            (etapa == QLatin1String("cancelamento") || etapa == QLatin1String("local-confirmado") || ++vistas == 2))
            throw Interrompe{};
    });
    EXPECT_THROW(t->copia(), Interrompe);
    Sintegra::defineGanchoReplicacao({});
    t->copia();

    EXPECT_EQ(servidorConta(QStringLiteral("Tb_Cupom")), 3);
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_ItemXCupom")), 6);
    EXPECT_EQ(servidorConta(QStringLiteral("Tb_FinalizadoraXCupom")), 3);
    // Two receipts sold, the third cancelled from the queue: 100 - 2 x 1,5 and 100 - 2 x 2.
    EXPECT_EQ(estoqueServidor(srv(), 1), 97000);
    EXPECT_EQ(estoqueServidor(srv(), 2), 96000);
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT Status FROM Tb_Cupom WHERE COO = '3'")).toInt(), 1);
    for (const char* tabela : {"Tb_Cupom", "Tb_ItemXCupom", "Tb_FinalizadoraXCupom", "Movimento", "Tb_Cancela_CF"})
        EXPECT_EQ(contaLinhas(local(), QString::fromLatin1(tabela)), 0) << tabela;
}

INSTANTIATE_TEST_SUITE_P(Etapas, CopiaInterrompida,
                         ::testing::Values("cupom", "item", "pagamento", "estoque", "cliente", "confirma-servidor",
                                           "servidor-confirmado", "local-confirmado", "cancelamento"), nomeEtapa);

// A copied receipt's cancellation stopped (as a killed program stops) between its local and its
// server commit, or between the server's and the queue row's removal, on-line and replayed from
// the queue: the copy at the next start finishes it, and the day's sums lose what the receipt
// added once, the stock comes back once.
struct CasoCancelamentoInterrompido {
    const char* nome;
    bool servidorFora; // queued first, replayed by the copy
    const char* onde;
};

class CancelamentoInterrompido : public SincronizaRede,
                                 public ::testing::WithParamInterface<CasoCancelamentoInterrompido> {};

TEST_P(CancelamentoInterrompido, AProximaCopiaAcertaAsSomasDoDiaUmaVez) {
    const CasoCancelamentoInterrompido& caso = GetParam();
    estoqueInicial(srv(), 1, QStringLiteral("10"));
    CupomTeste c;
    c.itens = {ItemTeste{1, QStringLiteral("2")}, ItemTeste{2, QStringLiteral("3")}};
    gravaCupomLocal(local(), c);
    executaSql(local(), QStringLiteral("UPDATE Tb_ItemXCupom SET Tp_ST = 'T01'"));
    executaSql(local(), QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES "
                                       "(?, 1, 5, 6.85, '01', ?), (?, 2, 3, 4.11, '01', ?)"),
               {QDate(2026, 12, 16), SerieTeste, QDate(2026, 12, 16), SerieTeste});
    t->copia();
    ASSERT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 0);
    t->a.g.NumeroCOO = QStringLiteral("000001");
    t->a.g.ContadorCCF = 1;

    const QString onde = QString::fromLatin1(caso.onde);
    Sintegra::defineGanchoReplicacao([&](const QString& etapa) {
        if (etapa == onde)
            throw Interrompe{};
    });
    if (caso.servidorFora) {
        const int porta = t->a.g.ServidorBD.porta;
        t->a.g.ServidorBD.porta = 1; // nothing listens: the cancellation is queued
        ASSERT_TRUE(Sintegra::Cancela_Ultimo_Cupom(t->a.ctx)) << t->a.msg.textos().join(u'|').toStdString();
        t->a.g.ServidorBD.porta = porta;
        ASSERT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cancela_CF")), 1);
        EXPECT_THROW(t->copia(), Interrompe);
    } else {
        EXPECT_THROW((void)Sintegra::Cancela_Ultimo_Cupom(t->a.ctx), Interrompe);
    }
    Sintegra::defineGanchoReplicacao({});
    t->copia(); // the next start's

    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cancela_CF")), 0);
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT Status FROM Tb_Cupom")).toInt(), 1);
    EXPECT_EQ(estoqueServidor(srv(), 1), 10000);
    const auto dia = linhasVenda(local(), QStringLiteral("SELECT Cod_Prod, QD, Val_Liq FROM Tb_60D ORDER BY Cod_Prod"));
    ASSERT_EQ(dia.size(), 2);
    EXPECT_DOUBLE_EQ(dia[0]["QD"].toDouble(), 3) << "product 1 keeps the other sale's 3";
    EXPECT_NEAR(dia[0]["VAL_LIQ"].toDouble(), 4.11, 1e-9);
    EXPECT_DOUBLE_EQ(dia[1]["QD"].toDouble(), 0);
    EXPECT_NEAR(dia[1]["VAL_LIQ"].toDouble(), 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Etapas, CancelamentoInterrompido,
    ::testing::Values(CasoCancelamentoInterrompido{"OnLineDiaDesfeito", false, "cancelamento-dia-desfeito"},
                      CasoCancelamentoInterrompido{"OnLineServidorConfirmado", false, "cancelamento-servidor-confirmado"},
                      CasoCancelamentoInterrompido{"FilaDiaDesfeito", true, "cancelamento-dia-desfeito"},
                      CasoCancelamentoInterrompido{"FilaServidorConfirmado", true, "cancelamento-servidor-confirmado"}),
    [](const ::testing::TestParamInfo<CasoCancelamentoInterrompido>& p) { return std::string(p.param.nome); });

// A copied receipt's cancellation and the day upload in either order, some stopped half-way (as
// a killed program stops): the server's day sums leave the cancelled receipt out, once. Steps:
// F cancelled while the server is away (queued), P cancelled on-line and stopped right after its
// queue row, Z the day upload, z the day upload stopped after the server's commit, C the copy.
struct CasoDiaCancelado {
    const char* nome;
    const char* passos;
};

class DiaDoCupomCancelado : public SincronizaRede, public ::testing::WithParamInterface<CasoDiaCancelado> {};

TEST_P(DiaDoCupomCancelado, SomasDoServidorDeixamOCupomDeFora) {
    estoqueInicial(srv(), 1, QStringLiteral("10"));
    CupomTeste c;
    c.itens = {ItemTeste{1, QStringLiteral("2")}, ItemTeste{2, QStringLiteral("3")}};
    gravaCupomLocal(local(), c);
    executaSql(local(), QStringLiteral("UPDATE Tb_ItemXCupom SET Tp_ST = 'T01'"));
    // Product 1 also sold 3 in another receipt of the day.
    executaSql(local(), QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES "
                                       "(?, 1, 5, 6.85, '01', ?), (?, 2, 3, 4.11, '01', ?)"),
               {QDate(2026, 12, 16), SerieTeste, QDate(2026, 12, 16), SerieTeste});
    executaSql(local(), QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, COO_INI, COO_Fin, Movimento) "
                                       "VALUES ('000005', ?, ?, ?, '000001', '000002', 0)"),
               {SerieTeste, QDate(2026, 12, 16), QDate(2026, 12, 16)});
    t->copia();
    ASSERT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cupom")), 0);
    t->a.g.NumeroCOO = QStringLiteral("000001");
    t->a.g.ContadorCCF = 1;

    auto paraEm = [](const char* onde) {
        return [onde = QString::fromLatin1(onde)](const QString& etapa) {
            if (etapa == onde)
                throw Interrompe{};
        };
    };
    for (const char* p = GetParam().passos; *p; ++p) {
        SCOPED_TRACE(std::string(1, *p));
        switch (*p) {
        case 'F': {
            const int porta = t->a.g.ServidorBD.porta;
            t->a.g.ServidorBD.porta = 1; // nothing listens
            ASSERT_TRUE(Sintegra::Cancela_Ultimo_Cupom(t->a.ctx)) << t->a.msg.textos().join(u'|').toStdString();
            t->a.g.ServidorBD.porta = porta;
            break;
        }
        case 'P':
            Sintegra::defineGanchoReplicacao(paraEm("cancelamento-na-fila"));
            EXPECT_THROW((void)Sintegra::Cancela_Ultimo_Cupom(t->a.ctx), Interrompe);
            Sintegra::defineGanchoReplicacao({});
            break;
        case 'Z':
            ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(t->a.ctx)) << t->a.status.texto().toStdString();
            break;
        case 'z':
            PAF::defineGanchoEnvioDia(paraEm("servidor-confirmado"));
            EXPECT_THROW(PAF::Atualiza_Servidor_Reducao_Z(t->a.ctx), Interrompe);
            PAF::defineGanchoEnvioDia({});
            break;
        case 'C':
            t->copia();
            break;
        }
    }
    // Whatever was left, the next copy and upload finish it; a second pair changes nothing.
    for (int vez = 0; vez < 2; ++vez) {
        t->copia();
        ASSERT_TRUE(PAF::Atualiza_Servidor_Reducao_Z(t->a.ctx));
    }
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_Cancela_CF")), 0) << t->log().toStdString();
    EXPECT_EQ(contaLinhas(local(), QStringLiteral("Tb_60D")), 0);
    EXPECT_EQ(valorSql(srv(), QStringLiteral("SELECT Status FROM Tb_Cupom")).toInt(), 1);
    EXPECT_EQ(estoqueServidor(srv(), 1), 10000);
    EXPECT_EQ(linhasSql(srv(), QStringLiteral("SELECT Cod_Prod || ':' || CAST(SUM(QD) AS NUMERIC(9,3)) || ':' || "
                                              "CAST(SUM(Val_Liq) AS NUMERIC(9,2)) FROM Tb_60D GROUP BY Cod_Prod "
                                              "ORDER BY Cod_Prod")),
              (QStringList{"1:3.000:4.11", "2:0.000:0.00"}));
}

INSTANTIATE_TEST_SUITE_P(Ordens, DiaDoCupomCancelado,
                         ::testing::Values(CasoDiaCancelado{"FilaDiaCopia", "FZ"}, CasoDiaCancelado{"FilaCopiaDia", "FC"},
                                           CasoDiaCancelado{"ParadoDiaCopia", "PZ"},
                                           CasoDiaCancelado{"FilaDiaCortadoCopia", "Fz"}),
                         [](const ::testing::TestParamInfo<CasoDiaCancelado>& p) { return std::string(p.param.nome); });

} // namespace
