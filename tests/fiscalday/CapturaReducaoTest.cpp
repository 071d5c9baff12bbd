// The Z capture: fixture answers read by position, and a scripted day on each library stand-in
// captured after a real ReducaoZ and uploaded to the test server.

#include "base/ConectaBancos.h"
#include "device/Comandos_Impressora.h"
#include "device/ImpressoraBiblioteca.h"
#include "fiscalday/CamposReducao.h"
#include "fiscalday/Fim_Dia.h"
#include "fiscalday/Grava_Dados_Reducao_Z.h"
#include "fiscalday/Inicio_Dia.h"
#include "fiscalops/OperacoesFiscais.h"
#include "salerecord/ReplicacaoTeste.h"
#include "support/LinhasBanco.h"

namespace lumivo::teste {
namespace {

using Sintegra::DadosReducao;

// A fixed-position answer: zeros, with the fields given at their 1-based positions.
QString resposta(int largura, std::initializer_list<std::pair<int, QString>> campos) {
    QString r(largura, u'0');
    for (const auto& [inicio, valor] : campos)
        r.replace(inicio - 1, valor.size(), valor);
    return r;
}
QString v14(qint64 centavos) {
    return QStringLiteral("%1").arg(centavos, 14, 10, QLatin1Char('0'));
}

// "ST_IF/Tp_ST=cents" per row, then "code=cents" per totalizer.
std::string texto(const DadosReducao& d) {
    QStringList l;
    for (const auto& r : d.linhas60A)
        l << QStringLiteral("%1/%2=%3").arg(r.stIf, r.tpSt).arg(r.valor);
    for (const auto& t : d.totalizadores)
        l << QStringLiteral("%1=%2").arg(t.codigo).arg(t.valor);
    return l.join(u' ').toStdString();
}

EstadoGlobal taxas(std::initializer_list<std::pair<int, const char*>> slots) {
    EstadoGlobal g;
    for (int i = 1; i <= 16; ++i)
        g.ValoresAliquotasECF[static_cast<size_t>(i)] = QStringLiteral("0,00");
    for (const auto& [i, t] : slots) {
        g.ValoresAliquotasECF[static_cast<size_t>(i)] = QString::fromLatin1(t).mid(1);
        g.TipoAliquota[static_cast<size_t>(i - 1)] = QString::fromLatin1(t).left(1);
    }
    return g;
}

TEST(CapturaPosicoes, BematechAnswerTable) {
    // Each kind from its own position, the two non-fiscal parts summed.
    const QString kinds = resposta(1279, {{4, "0002"},         {14, "000321"},    {316, "000000000000123456"},
                                          {335, v14(1000)},    {349, v14(2000)},  {363, v14(3000)},
                                          {560, v14(11)},      {575, v14(12)},    {590, v14(13)},
                                          {605, v14(14)},      {620, v14(15)},    {635, v14(16)},
                                          {650, v14(17)},      {665, v14(18)},    {680, v14(19)},
                                          {695, v14(20)},      {710, v14(21)},    {725, v14(22)},
                                          {1133, v14(100000)}, {1148, v14(23450)}});
    struct Caso {
        const char* nome;
        EstadoGlobal g;
        qint64 reducao;
        const char* esperado;
    };
    const Caso casos[] = {
        {"no rates", taxas({}), 5,
         "I/IT=11 IS/IS=14 N/NT=12 NS/NS=15 F/FT=13 FS/FS=16 CANC/CT=21 DESC/DT=17 DS=18 AT=19 AS=20 "
         "Can-S=22 "
         "OPNF=123450"},
        {"three rates", taxas({{1, "T18,00"}, {2, "T12,00"}, {3, "S5,00"}}), 5,
         "1800/T01=1000 1200/T02=2000 0500/S03=3000 I/IT=11 IS/IS=14 N/NT=12 NS/NS=15 F/FT=13 FS/FS=16 "
         "CANC/CT=21 DESC/DT=17 DS=18 AT=19 AS=20 Can-S=22 OPNF=123450"},
        // Slots 1 and 3 programmed, 2 at zero: rows for 1 and 3, each from its own position.
        {"slots 1 and 3", taxas({{1, "T18,00"}, {3, "T7,00"}}), 5,
         "1800/T01=1000 0700/T03=3000 I/IT=11 IS/IS=14 N/NT=12 NS/NS=15 F/FT=13 FS/FS=16 CANC/CT=21 "
         "DESC/DT=17 "
         "DS=18 AT=19 AS=20 Can-S=22 OPNF=123450"},
        {"reduction 0", taxas({{1, "T18,00"}}), 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString erro;
        const auto d = Sintegra::LeReducaoBematech(kinds, c.g, c.reducao, &erro);
        ASSERT_TRUE(d.has_value()) << erro.toStdString();
        EXPECT_EQ(texto(*d), c.esperado);
        EXPECT_EQ(d->coo, "000321");
        EXPECT_EQ(d->cro, "000002");
        EXPECT_EQ(d->gt, 123456);
    }
    QString erro;
    QString ruim = kinds;
    ruim.replace(575 - 1, 3, QStringLiteral("   "));
    ruim.replace(580 - 1, 1, QStringLiteral("x"));
    EXPECT_FALSE(Sintegra::LeReducaoBematech(ruim, taxas({}), 5, &erro).has_value());
    EXPECT_EQ(erro, "Bematech_FI_DadosUltimaReducaoMFD: campo 575 ilegível");
}

TEST(CapturaPosicoes, DarumaAnswerTable) {
    const QString info = resposta(1164, {{59, v14(31)},
                                         {73, v14(32)},
                                         {87, v14(33)},
                                         {101, v14(34)},
                                         {115, v14(35)},
                                         {464, v14(36)},
                                         {478, v14(37)},
                                         {492, v14(38)},
                                         {521, v14(100000)},
                                         {535, v14(25000)}});
    EstadoGlobal g = taxas({});
    g.ContadorReinicios = QStringLiteral("0004");
    g.TipoAliquota[9] = QStringLiteral("S");
    // N = 0: no rate rows, the eight kind rows and five totalizers still.
    const QString semTaxas = resposta(631, {{4, "000000000000009999"},
                                            {38, v14(41)},
                                            {342, v14(42)},
                                            {356, v14(43)},
                                            {370, v14(44)},
                                            {579, "000777"},
                                            {593, "00"}});
    QString erro;
    auto d = Sintegra::LeReducaoDaruma(semTaxas, info, g, &erro);
    ASSERT_TRUE(d.has_value()) << erro.toStdString();
    EXPECT_EQ(texto(*d),
              "I/IT=42 IS/IS=36 N/NT=43 NS/NS=38 F/FT=44 FS/FS=37 CANC/CT=32 DESC/DT=41 DS=31 AT=34 AS=35 "
              "Can-S=33 OPNF=125000");
    EXPECT_EQ(d->coo, "000777");
    EXPECT_EQ(d->cro, "000004");
    EXPECT_EQ(d->gt, 9999);

    // Slot 10 of type S whose code is one digit and three blanks; totals trimmed and zero-filled.
    QString dez = semTaxas;
    dez.replace(593 - 1, 2, QStringLiteral("10"));
    dez.replace(53 + 4 * 9 - 1, 4, QStringLiteral("7   "));
    dez.replace(118 + 14 * 9 - 1, 14, QStringLiteral("         12345"));
    d = Sintegra::LeReducaoDaruma(dez, info, g, &erro);
    ASSERT_TRUE(d.has_value()) << erro.toStdString();
    ASSERT_EQ(d->linhas60A.size(), 18);
    EXPECT_EQ(d->linhas60A[9].stIf, "7");
    EXPECT_EQ(d->linhas60A[9].tpSt, "S10");
    EXPECT_EQ(d->linhas60A[9].valor, 12345);

    QString ruim = info;
    ruim.replace(87 - 1, 1, QStringLiteral("-"));
    EXPECT_FALSE(Sintegra::LeReducaoDaruma(semTaxas, ruim, g, &erro).has_value());
    EXPECT_EQ(erro, "Daruma_FIMFD_RetornaInformacao 140: campo 87 ilegível");
}

TEST(CapturaPosicoes, UserNumberForms) {
    const std::pair<const char*, const char*> casos[] = {
        {"", "01"}, {"  ", "01"}, {"3", "03"}, {" 07 ", "07"}};
    for (const auto& [numero, esperado] : casos)
        EXPECT_EQ(Sintegra::usuarioECF(QLatin1String(numero)), QLatin1String(esperado)) << numero;
}

// NFC-e captures no reduction here (its turn is closed by the turn's own close); Yanco and NCR
// close their day from the printer's counters (their day tests run on the serial simulators):
// with no printer to read, the day is said to stay pending, never "OK".
TEST(FimDia, OtherTechnologiesCaptureNothing) {
    AmbienteTeste a;
    a.g.TecnologiaECF = QStringLiteral("NFC-e");
    EXPECT_EQ(Sintegra::Fim_Dia(a.ctx), QString());
    EXPECT_EQ(a.status.historico, QStringList({"Aguarde...", "OK"}));
    EXPECT_EQ(valorSql(a.pasta.banco(), QStringLiteral("SELECT COUNT(*) FROM Tb_Z")).toInt(), 0);
    for (const char* tecnologia : {"YANCO", "NCR"}) {
        AmbienteTeste s;
        s.g.TecnologiaECF = QLatin1String(tecnologia);
        EXPECT_EQ(Sintegra::Fim_Dia(s.ctx), "Redução Z pendente: contador de reduções não lido") << tecnologia;
        EXPECT_FALSE(s.status.historico.contains(QStringLiteral("OK"))) << tecnologia;
    }
}

// A day on a library stand-in, scripted on its memory before the library loads it: rates T18,
// S05 and T07; a mixed receipt with ICMS exempt and substitution items, a cancelled item and a
// subtotal discount; a second with a surcharge; two of services only (ISS exempt, not taxed and
// substitution, a cancelled service, a surcharge, then a discount); and a float. The reduction
// itself is the driver's ReducaoZ.
class CapturaDia : public ImpressoraBiblioteca {
protected:
    CapturaDia() : ImpressoraBiblioteca(true) {}
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        ImpressoraBiblioteca::SetUp();
        srv = std::make_unique<BancoServidor>();
        ASSERT_TRUE(srv->ok()) << srv->erro().toStdString();
        apontaCursoresVenda(a);
        a.form2.BD_Est.apontar(a.pasta.local());
        a.g.ServidorBD = srv->config();
        a.g.ModeloECF = QStringLiteral(" MP-4000 TH FI ");
        a.g.MFAdicional = QStringLiteral("A ");
        a.g.NumeroUsuarioECF = QStringLiteral(" 3 ");
        a.g.TipoAliquota[0] = QStringLiteral("T");
        a.g.TipoAliquota[1] = QStringLiteral("S");
        a.g.TipoAliquota[2] = QStringLiteral("T");
        configurar(QStringLiteral("2026-12-16T10:00:00"), kAliquotas);
        PAF::definirGeradorMovimentoECF([this](Contexto&) { ++movimentos; });
    }
    void TearDown() override { PAF::definirGeradorMovimentoECF({}); }

    static inline const QString kAliquotas =
        QStringLiteral("[Aliquotas]\nAliquota1=T1800\nAliquota2=S0500\nAliquota3=T0700\n");

    void diaNaMemoria(const char* nome) {
        using namespace ecfvirtual;
        auto m = memoria(nome);
        auto item = [&](const char* desc, const char* aliquota, qint64 qtd, qint64 preco) {
            ASSERT_EQ(m->venderItem(QStringLiteral("1"), QLatin1String(desc), QLatin1String(aliquota), qtd,
                                    preco, 0, QStringLiteral("UN")),
                      Erro::Nenhum)
                << desc;
        };
        auto fecha = [&](AjusteSubtotal ajuste) {
            ASSERT_EQ(m->iniciarFechamento(ajuste), Erro::Nenhum);
            ASSERT_EQ(m->efetuarPagamento(QStringLiteral("Dinheiro"), 100000), Erro::Nenhum);
            ASSERT_EQ(m->terminarFechamento({}), Erro::Nenhum);
        };
        ASSERT_EQ(m->leituraX(), Erro::Nenhum);
        ASSERT_EQ(m->abrirCupom({}, {}, {}), Erro::Nenhum);
        item("ARROZ", "01", 1000, 10000);
        item("SERVICO", "02", 1000, 4000);
        item("LEITE", "03", 2000, 2500);
        item("LIVRO", "II", 1000, 3000);
        item("REFRI", "FF", 1000, 6000);
        item("PAO", "01", 1000, 1500);
        ASSERT_EQ(m->cancelarItemAnterior(), Erro::Nenhum);
        fecha(AjusteSubtotal{false, false, 200});
        ASSERT_EQ(m->abrirCupom({}, {}, {}), Erro::Nenhum);
        item("ARROZ", "01", 1000, 10000);
        fecha(AjusteSubtotal{true, false, 150});
        ASSERT_EQ(m->abrirCupom({}, {}, {}), Erro::Nenhum);
        item("CONSULTA", "IS", 1000, 2000);
        item("ENTREGA", "NS", 1000, 1000);
        item("REPARO", "FS", 1000, 500);
        item("SERVICO", "02", 1000, 800);
        ASSERT_EQ(m->cancelarItemAnterior(), Erro::Nenhum);
        fecha(AjusteSubtotal{true, false, 30});
        ASSERT_EQ(m->abrirCupom({}, {}, {}), Erro::Nenhum);
        item("SERVICO", "02", 1000, 4000);
        fecha(AjusteSubtotal{false, false, 40});
        ASSERT_EQ(m->suprimento(2500, QStringLiteral("Dinheiro")), Erro::Nenhum);
    }
    // Columns de..ate of the current row, joined by "|".
    static QString colunas(const QSqlQuery& q, int de, int ate) {
        QStringList c;
        for (int i = de; i <= ate; ++i)
            c << q.value(i).toString();
        return c.join(u'|');
    }
    // The rows the server holds of the day, as "ST_IF/Tp_ST=VT_A" and "Totalizador=Valor", and
    // what every row carries besides, once.
    QString rowsServidor() const {
        QSqlQuery q(srv->banco());
        QStringList l;
        QSet<QString> comum;
        EXPECT_TRUE(q.exec(
            QStringLiteral("SELECT ST_IF, Tp_ST, VT_A::text, Data_Z::text, Serie_IF, Modelo, MF, Usuario, Z "
                           "FROM Tb_60A ORDER BY ID")));
        while (q.next()) {
            l << QStringLiteral("%1/%2=%3")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
            comum << colunas(q, 3, 8);
        }
        EXPECT_TRUE(q.exec(
            QStringLiteral("SELECT Totalizador, Valor::text, Data_Mov::text, NFiscal, Modelo, MF, Usuario, "
                           "Z FROM Tb_Totalizadores ORDER BY ID_Totalizador")));
        while (q.next()) {
            l << QStringLiteral("%1=%2").arg(q.value(0).toString(), q.value(1).toString());
            comum << colunas(q, 2, 7);
        }
        return l.join(u' ') + u'\n' + QStringList(comum.cbegin(), comum.cend()).join(u' ');
    }
    // The server's day row: "Z|COO_Fin|CRO|VB|GT|Data_Z|Data_Mov|Modelo|MF|Usuario|Movimento".
    QString linhaZServidor() const {
        QSqlQuery q(srv->banco());
        EXPECT_TRUE(
            q.exec(QStringLiteral("SELECT Z, COO_Fin, CRO, VB::numeric(15,2)::text, GT::numeric(15,2)::text, "
                                  "Data_Z::text, Data_Mov::text, Modelo, MF, Usuario, Movimento FROM Tb_Z")));
        QStringList r;
        while (q.next())
            r << colunas(q, 0, 10);
        return r.join(u'\n');
    }
    // The payment-means set the day end kept before its Z, as the upload left it on the server.
    QString finalizadorasServidor() const {
        return linhasSql(srv->banco(), QStringLiteral("SELECT Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z FROM "
                                                      "Tb_Finalizadoras ORDER BY ID_Finalizadora"))
            .join(u'\n');
    }
    int conta(const QSqlDatabase& db, const char* tabela) const {
        return valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela)).toInt();
    }
    void linhaDoDia(qint64 gtInicial) {
        executaSql(a.pasta.banco(),
                   QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, CX, COO_INI, GT_Inicial) "
                                  "VALUES ('000001', 'SERIE0000000000001', '2026-12-16', '0001', '000001', ?)"),
                   {Exato::banco(gtInicial, 2)});
    }

    std::unique_ptr<BancoServidor> srv;
    int movimentos = 0;
};

// The day's totals in the capture's order: rates T01 20.00, S02 8.00 (4.00 + 4.00; the cancelled
// 0.80 service left), T03 5.00; ICMS exempt 3.00, ISS exempt 2.00, not taxed 0 and 1.00,
// substitution 6.00 and 0.50, ICMS cancellations 1.50, ICMS discounts 2.00; then ISS discount
// 0.40, ICMS surcharge 1.50, ISS surcharge 0.30, ISS cancellation 0.80, and the float.
const QLatin1String
    kTotaisDia("I/IT=3.00 IS/IS=2.00 N/NT=0.00 NS/NS=1.00 F/FT=6.00 FS/FS=0.50 CANC/CT=1.50 DESC/DT=2.00 "
               "DS=0.40 AT=1.50 AS=0.30 Can-S=0.80 OPNF=25.00");
const QLatin1String kFinalizadorasDia("Dinheiro|CUPOM FISCAL|44.9|2026-12-16|SERIE0000000000001|000001\n"
                                       "Cheque|TEF|0|2026-12-16|SERIE0000000000001|000001\n"
                                       "Cartao|TEF|0|2026-12-16|SERIE0000000000001|000001");
const QLatin1String kComum("2026-12-16|SERIE0000000000001|MP-4000 TH FI|A|03|000001");

TEST_F(CapturaDia, BematechDayClosedRecordedAndUploaded) {
    diaNaMemoria("BemaFI32");
    usarBematech();
    a.g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    linhaDoDia(0);
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    EXPECT_TRUE(a.status.historico.contains(QStringLiteral("Pode Sair do Programa... Obrigado!")))
        << a.status.historico.join(" | ").toStdString();
    EXPECT_EQ(movimentos, 1);
    // The day's end says so; the next sale of the day is refused before the printer is asked.
    EXPECT_EQ(a.msg.textos(), QStringList{"Redução Z emitida.\nDia fiscal gravado (Tb_Z).\nO dia fiscal está "
                                          "encerrado: novas vendas somente no próximo dia."});
    a.msg.caixas.clear();
    const qint64 cooAntes = memoria("BemaFI32")->contadores().coo;
    EXPECT_TRUE(Comandos_Impressora::VendeItem(a.ctx, QStringLiteral("1"), QStringLiteral("ARROZ"), QStringLiteral("1,000"),
                                               QStringLiteral("10,00"), QStringLiteral("10,00"), QStringLiteral("01"),
                                               QStringLiteral("0"))
                    .isEmpty());
    EXPECT_EQ(a.msg.textos(),
              QStringList{"Dia fiscal encerrado pela Redução Z de hoje.\nNovas vendas somente no próximo dia."});
    EXPECT_EQ(memoria("BemaFI32")->contadores().coo, cooAntes);
    const auto z = memoria("BemaFI32")->ultimaReducao();
    ASSERT_TRUE(z.has_value());
    EXPECT_EQ(rowsServidor().toStdString(),
              QStringLiteral("1800/T01=20.00 0500/S02=8.00 0700/T03=5.00 %1\n%2")
                  .arg(kTotaisDia, kComum)
                  .toStdString());
    // Gross sales: the day's grand-total difference, from nothing on this new printer.
    EXPECT_EQ(linhaZServidor().toStdString(),
              QStringLiteral("000001|%1|%2|%3|%3|2026-12-16|2026-12-16|MP-4000 TH FI|A|03|1")
                  .arg(z->coo, 6, 10, QLatin1Char('0'))
                  .arg(z->cro, 6, 10, QLatin1Char('0'))
                  .arg(Exato::banco(z->grandeTotalFinal, 2))
                  .toStdString());
    // Net sales, what the four receipts came to (the cash taken), and the cancellations of
    // ICMS (1,50) and ISS (0,80).
    EXPECT_EQ(linhasSql(srv->banco(), QStringLiteral("SELECT Venda_Liquida::numeric(15,2)::text || '|' || "
                                                     "Cancelamento::numeric(15,2)::text FROM Tb_Z")),
              QStringList{"44.90|2.30"});
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_Z"), 0);
    // Four receipts paid in cash, the float in cash too; the forms that allow a linked receipt are TEF.
    EXPECT_EQ(finalizadorasServidor().toStdString(), QString(kFinalizadorasDia).toStdString());
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_Finalizadoras"), 0);

    // The same reduction captured again, after its upload: nothing is added.
    EXPECT_EQ(Sintegra::Grava_Dados_Reducao_Z(a.ctx).toStdString(), "");
    EXPECT_EQ(movimentos, 2);
    EXPECT_EQ(conta(srv->banco(), "Tb_60A"), 11);
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_60A"), 0);
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_Z"), 0);
}

TEST_F(CapturaDia, DarumaDayClosedRecordedAndUploaded) {
    diaNaMemoria("Daruma32");
    usarDaruma();
    a.g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    linhaDoDia(1000);
    // The server is away at first: the day is captured and kept here, and is not done.
    ServidorConfig ausente = srv->config();
    ausente.banco = QStringLiteral("lumivo_inexistente_") + QUuid::createUuid().toString(QUuid::Id128);
    a.g.ServidorBD = ausente;
    const std::string pendente = "Servidor não atualizado! Redução Z pendente.";
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    EXPECT_EQ(a.status.texto().toStdString(), pendente);
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_60A"), 11);
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_Totalizadores"), 5);
    // Captured again before its upload: nothing is added.
    EXPECT_EQ(Sintegra::Grava_Dados_Reducao_Z(a.ctx).toStdString(), pendente);
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_60A"), 11);
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_Z"), 1);
    EXPECT_EQ(movimentos, 0) << "no file from a server copy without the day";

    a.g.ServidorBD = srv->config();
    EXPECT_EQ(Sintegra::Grava_Dados_Reducao_Z(a.ctx).toStdString(), "");
    EXPECT_EQ(movimentos, 1);
    EXPECT_EQ(rowsServidor().toStdString(),
              QStringLiteral("1800/T01=20.00 0500/S02=8.00 0700/T03=5.00 %1\n%2")
                  .arg(kTotaisDia, kComum)
                  .toStdString());
    const auto z = memoria("Daruma32")->ultimaReducao();
    ASSERT_TRUE(z.has_value());
    // Gross sales: the answer's grand total less the day's opening 10.00.
    EXPECT_EQ(linhaZServidor().toStdString(),
              QStringLiteral("000001|%1|%2|%3|%4|2026-12-16|2026-12-16|MP-4000 TH FI|A|03|1")
                  .arg(z->coo, 6, 10, QLatin1Char('0'))
                  .arg(z->cro, 6, 10, QLatin1Char('0'))
                  .arg(Exato::banco(z->grandeTotalFinal - 1000, 2), Exato::banco(z->grandeTotalFinal, 2))
                  .toStdString());
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_Z"), 0);
    // Daruma's reading has no linked-receipt flags: no name is CARTAO, so every form is a receipt's.
    EXPECT_EQ(finalizadorasServidor().toStdString(), QString(kFinalizadorasDia).replace(QStringLiteral("TEF"), QStringLiteral("CUPOM FISCAL")).toStdString());
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_Finalizadoras"), 0);
}

// A Daruma day that was not started here: its closed row comes from the answer, with no gross
// sales (no opening grand total to take it from).
TEST_F(CapturaDia, DarumaWithoutTheDaysRowAddsItClosed) {
    diaNaMemoria("Daruma32");
    usarDaruma();
    a.g.NumeroSerieECF.clear();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    EXPECT_EQ(conta(srv->banco(), "Tb_60A"), 11);
    EXPECT_EQ(
        valorSql(srv->banco(), QStringLiteral("SELECT COUNT(*) FROM Tb_Z WHERE Movimento = 1 AND VB IS NULL "
                                              "AND Z = '000001' AND CX = '0001'"))
            .toInt(),
        1);
}

// A refused reduction-data call writes nothing and says so; the next start of day captures the
// reduction once through the pending road.
TEST_F(CapturaDia, RefusedAnswerIsCapturedOnceAtTheNextStart) {
    configurar(QStringLiteral("2026-12-16T10:00:00"),
               kAliquotas + QStringLiteral("[Falhas]\nBematech_FI_DadosUltimaReducaoMFD=0,1\n"));
    diaNaMemoria("BemaFI32");
    usarBematech();
    a.g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    linhaDoDia(0);
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    EXPECT_TRUE(
        a.status.historico.contains(QStringLiteral("Redução Z pendente: dados da última redução não lidos")))
        << a.status.historico.join(" | ").toStdString();
    EXPECT_EQ(conta(a.pasta.banco(), "Tb_60A"), 0);
    EXPECT_TRUE(valorSql(a.pasta.banco(), QStringLiteral("SELECT COO_Fin FROM Tb_Z")).isNull());
    EXPECT_EQ(movimentos, 0);

    a.g.ModeloECF = QStringLiteral("MP-4000 TH FI");
    Sintegra::Inicio_Dia(a.ctx);
    EXPECT_EQ(movimentos, 1);
    EXPECT_EQ(conta(srv->banco(), "Tb_60A"), 11);
    EXPECT_EQ(conta(srv->banco(), "Tb_Totalizadores"), 5);
    EXPECT_EQ(conta(srv->banco(), "Tb_Z"), 1);
    Sintegra::Inicio_Dia(a.ctx);
    EXPECT_EQ(movimentos, 1);
    EXPECT_EQ(conta(srv->banco(), "Tb_60A"), 11);
}

} // namespace
} // namespace lumivo::teste
