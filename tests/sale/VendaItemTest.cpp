// The sale screen's window logic: the load in its order, the activation, the exit that only
// hides, the customer block, and the product source on a stand-alone terminal, against the real
// test server (ON-LINE) and with the server silent (OFF-LINE, once).

#include "VendaTeste.h"
#include "base/ConectaBancos.h"
#include "base/Mod_ICMP.h"
#include "nfce/ComponenteNFCe.h"

#include <QTcpServer>

namespace lumivo::teste {
namespace {

TEST(VendaItem, CargaNaOrdemDoSistema) {
    TelaVenda t;
    EstadoGlobal& g = t.a.g;
    t.v.op.ConectaBancos = [&](Contexto& ctx) {
        t.rotinas << QStringLiteral("ConectaBancos");
        // The connect step reads the settings: what the load shows comes after it.
        ctx.g->TituloSistema = QStringLiteral("Lumivo PDV 2026");
        ctx.g->NumeroLoja = QStringLiteral("001");
        ctx.g->NumeroCaixa = QStringLiteral("007");
        ctx.g->TecnologiaECF = QStringLiteral("NFC-e");
        return true;
    };
    g.NomeOperador = QStringLiteral("MARIA");
    g.ClienteCupom[0] = QStringLiteral("111.222.333-44");
    g.FaturandoPrevenda = 1;
    g.QuantidadeItens = 4;
    g.ComponenteNFCe.reset();
    t.v.metrica() = MetricaTela::pixels(1024, 768);

    t.v.Form_Load();

    EXPECT_TRUE(g.ComponenteNFCe);
    EXPECT_EQ(t.rotinas, (QStringList{"ConectaBancos", "Carrega_Config_Componente"}));
    EXPECT_EQ(t.v.legenda(), "Lumivo PDV 2026");
    EXPECT_EQ(t.t("txtLoja"), "001");
    EXPECT_EQ(t.t("txtCaixa"), "007");
    EXPECT_EQ(t.t("txtUsuario"), "MARIA");
    EXPECT_EQ(t.t("lbHora"), "10:00");
    EXPECT_EQ(t.t("lbData"), "16/12/2026");
    EXPECT_EQ(t.t("txtSubTotal"), "0,00");
    EXPECT_EQ(t.t("txtQuantidade"), "1,000");
    EXPECT_EQ(t.t("txtPrUnitario"), "0,00");
    EXPECT_EQ(t.t("txtTotal"), "0,00");
    EXPECT_EQ(t.t("txtCodigo"), "");
    EXPECT_EQ(g.QuantidadeItens, 0);
    EXPECT_TRUE(g.SubTotalCupom.zero());
    EXPECT_EQ(g.ClienteSelecionado, 1);
    EXPECT_EQ(t.t("lbCli1"), "") << "the clearing emptied the block before it was shown";
    EXPECT_EQ(g.FaturandoPrevenda, 0);
    EXPECT_TRUE(t.v.carregado());
    EXPECT_FALSE(t.v.visivel()) << "loaded hidden";
    EXPECT_EQ(t.v.GeometriaControles().size(), 54);

    // Not NFC-e: the component keeps its own configuration.
    TelaVenda bema;
    bema.a.g.TecnologiaECF = QStringLiteral("BEMATECH");
    bema.v.Form_Load();
    EXPECT_EQ(bema.rotinas, QStringList{"ConectaBancos"});
}

// Activation shows the emission type; a stand-alone terminal issuing normally shows that it is
// stand-alone, as Ctrl+P does, and contingency still shows as OFF-LINE.
TEST(VendaItem, AtivacaoMostraOTipoDeEmissao) {
    TelaVenda t;
    t.a.g.TituloSistema = QStringLiteral("Lumivo PDV 2026");
    t.v.Form_Activate();
    EXPECT_EQ(t.v.legenda(), "Lumivo PDV 2026");
    EXPECT_EQ(t.t("Txt_Rede"), "STAND-ALONE");
    EXPECT_EQ(t.v.controle(QStringLiteral("Txt_Rede")).frente, 0x008000);
    EXPECT_TRUE(t.rotinas.isEmpty()) << "outside network mode nothing is pinged";

    t.a.g.TipoEmissaoNFCe = 1;
    t.v.Form_Activate();
    EXPECT_EQ(t.t("Txt_Rede"), "OFF-LINE");
    EXPECT_EQ(t.v.controle(QStringLiteral("Txt_Rede")).frente, 0xFF0000);

    t.v.btAtualiza_Click();
    EXPECT_EQ(t.t("Txt_Rede"), "STAND-ALONE");
    t.v.Form_Activate();
    EXPECT_EQ(t.t("Txt_Rede"), "OFF-LINE");

    // In network mode, with the server answering, normal issue is ON-LINE.
    t.a.g.ModoRede = true;
    t.a.g.TipoEmissaoNFCe = 0;
    t.v.Form_Activate();
    EXPECT_EQ(t.t("Txt_Rede"), "ON-LINE");
    EXPECT_EQ(t.v.controle(QStringLiteral("Txt_Rede")).frente, 0x008000);
}

TEST(VendaItem, SaidaSoEscondeEGuardaOCupom) {
    TelaVenda t;
    t.v.Form_Load();
    t.v.IniciaCupomTela();
    t.v.AdicionaItemCupomTela({QStringLiteral("00000000000123"), QStringLiteral("ARROZ"), QStringLiteral("UN"),
                               QStringLiteral("0001000"), QStringLiteral("000012500"), QStringLiteral("000000012500"),
                               QStringLiteral("14"), QStringLiteral("0")});
    t.v.definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("12,50"));
    t.a.g.ClienteCupom[1] = QStringLiteral("FULANO");
    t.v.MostraCli(1);
    t.v.definirVisivel(true);
    const auto linhas = t.v.lstCupom();

    t.a.msg.responder(Resposta::Nao);
    t.v.Command1_Click();
    EXPECT_TRUE(t.v.visivel());
    EXPECT_TRUE(t.janelas.chamadas.isEmpty());
    EXPECT_EQ(t.a.msg.caixas.last(), (Caixa{QStringLiteral("Pergunta"), QStringLiteral("Deseja realmente sair ?"),
                                            Icone::Pergunta, Botoes::SimNao, 1}));

    t.a.msg.responder(Resposta::Sim);
    t.v.Command1_Click();
    EXPECT_FALSE(t.v.visivel());
    EXPECT_TRUE(t.v.carregado());
    EXPECT_EQ(t.a.status.texto(), "OK");
    EXPECT_EQ(t.janelas.chamadas, QStringList{"HabilitaConsole"});
    EXPECT_EQ(t.a.g.ECFInicializado, 1);
    EXPECT_EQ(t.v.lstCupom(), linhas);
    EXPECT_EQ(t.t("txtSubTotal"), "12,50");
    EXPECT_EQ(t.t("lbCli2"), "FULANO");

    t.v.Form_Unload();
    EXPECT_FALSE(t.v.carregado());
    EXPECT_EQ(t.a.status.historico.last(), "OK");
}

TEST(VendaItem, BlocoDoClienteETelaDeAjudaECores) {
    TelaVenda t;
    EstadoGlobal& g = t.a.g;
    for (size_t i = 0; i < 7; ++i)
        g.ClienteCupom[i] = QStringLiteral("LINHA %1").arg(i + 1);
    t.v.MostraCli(1);
    EXPECT_EQ(t.t("lbCli7"), "LINHA 7");
    EXPECT_EQ(g.ClienteSelecionado, 1);

    g.ConsumidorDocumento = QStringLiteral("111.222.333-44");
    g.ConsumidorNome = QStringLiteral("FULANO");
    g.ConsumidorUF = QStringLiteral("DF");
    g.ConsumidorCEP = QStringLiteral("70000-000");
    g.ConsumidorFone = QStringLiteral("6133334444");
    g.ConsumidorEmail = QStringLiteral("f@exemplo.com");
    g.CodigoClienteCupom = 42;
    t.v.MostraCli(0);
    EXPECT_EQ(t.t("lbCli1"), "");
    EXPECT_EQ(g.ClienteCupom[6], "");
    EXPECT_EQ(g.ClienteSelecionado, 0);
    EXPECT_EQ(g.ConsumidorDocumento, "");
    EXPECT_EQ(g.ConsumidorNome, "");
    EXPECT_EQ(g.ConsumidorUF, "");
    EXPECT_EQ(g.CodigoClienteCupom, 0);
    EXPECT_EQ(g.ConsumidorCEP, "70000-000");
    EXPECT_EQ(g.ConsumidorFone, "6133334444");
    EXPECT_EQ(g.ConsumidorEmail, "f@exemplo.com");

    t.v.MostraCli(1);
    EXPECT_EQ(g.ClienteSelecionado, 1) << "even with empty lines";

    g.CasasDecimais = 3;
    t.v.lstCupom_Scroll();
    EXPECT_EQ(g.CasasDecimais, 2);

    t.v.Command2_Click();
    t.v.Cmd_Cores_Click();
    EXPECT_EQ(t.v.corFundo(), CorSistema) << "a cancelled colour dialog changes nothing";
    t.janelas.cor = 0x336699;
    t.v.Cmd_Cores_Click();
    EXPECT_EQ(t.v.corFundo(), 0x336699);
    EXPECT_EQ(t.janelas.chamadas, (QStringList{"frmAjuda", "DlgCores", "DlgCores"}));
}

// ---- product source ----

class FonteProdutos : public ::testing::Test {
protected:
    void SetUp() override {
        t.sql(t.a.pasta.banco(), QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO) VALUES (789, 'ARROZ LOCAL', 21.9)"));
        // As the connect step leaves it.
        t.a.form2.BD.apontar(local());
    }
    FonteDados local() const { return Funcoes_Genericas::FonteLocal(t.a.ctx); }

    TelaVenda t;
};

// What the sale finds for `codigo` in its list, read as the item road reads it (the scan, then
// the whole row): the description, or "-" when the list does not hold it.
QString achadoNaListaVendaItem(CursoresForm2& f, qint64 codigo) {
    if (f.produtosVenda.localizar(f.BD, codigo) != ProdutosVenda::Resultado::Achou ||
        f.produtosVenda.completar(f.BD) != ProdutosVenda::Resultado::Achou)
        return QStringLiteral("-");
    return f.BD.texto(QStringLiteral("DESCRICAO"));
}

TEST_F(FonteProdutos, SozinhoRelêALista) {
    CursoresForm2& f = t.a.form2;
    t.v.btAtualiza_Click();
    EXPECT_EQ(achadoNaListaVendaItem(f, 789), "ARROZ LOCAL");
    t.sql(t.a.pasta.banco(), QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO) VALUES (790, 'FEIJAO')"));
    t.sql(t.a.pasta.banco(), QStringLiteral("UPDATE PRODUTOS SET DESCRICAO = 'ARROZ NOVO' WHERE CODIGO = 789"));
    EXPECT_EQ(achadoNaListaVendaItem(f, 789), "ARROZ LOCAL") << "a product read keeps its row until the reload";
    t.v.btAtualiza_Click();
    EXPECT_EQ(t.t("Txt_Rede"), "STAND-ALONE");
    EXPECT_EQ(f.BD.fonte(), local());
    EXPECT_EQ(f.BD.sql(), ProdutosVenda::ConsultaLocal()) << "read by its code, never whole";
    EXPECT_EQ(f.BD.contagem(), 0);
    EXPECT_EQ(achadoNaListaVendaItem(f, 789), "ARROZ NOVO");
    EXPECT_EQ(achadoNaListaVendaItem(f, 790), "FEIJAO");
    EXPECT_EQ(achadoNaListaVendaItem(f, 791), "-");
    EXPECT_TRUE(t.rotinas.isEmpty());
}

TEST_F(FonteProdutos, NaRedeComOServidorRespondendo) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    t.sql(servidor.banco(), QStringLiteral("INSERT INTO Tb_Departamento (ID_Departamento, Departamento) VALUES (3, 'MERCEARIA')"));
    t.sql(servidor.banco(), QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, DEP) VALUES (20, 'FEIJAO', 3)"));
    t.sql(servidor.banco(), QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, DEP) VALUES (10, 'ARROZ', 3)"));
    t.sql(servidor.banco(), QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, DEP) VALUES (30, 'SEM DEPARTAMENTO', 9)"));
    EstadoGlobal& g = t.a.g;
    g.ModoRede = true;
    g.ServidorBD = servidor.config();
    CursoresForm2& f = t.a.form2;

    t.v.btAtualiza_Click();

    EXPECT_EQ(t.rotinas, QStringList{"VerificaServidor"});
    EXPECT_EQ(t.t("Txt_Rede"), "ON-LINE");
    // BD was on the local file: the server cursors were pointed at the server first.
    EXPECT_EQ(f.Ado_Atualiza.fonte(), servidor.fonte());
    EXPECT_EQ(f.Ado_produtoRede.fonte(), servidor.fonte());
    EXPECT_EQ(f.BD.fonte(), servidor.fonte());
    EXPECT_EQ(g.SQL_Texto, "SELECT * FROM PRODUTOS, TB_DEPARTAMENTO WHERE DEP = ID_DEPARTAMENTO ORDER BY CODIGO");
    for (const auto& [codigo, descricao] : {std::pair<qint64, const char*>{10, "ARROZ"}, {20, "FEIJAO"}}) {
        EXPECT_EQ(achadoNaListaVendaItem(f, codigo), descricao);
        EXPECT_EQ(f.BD.texto(QStringLiteral("Departamento")), "MERCEARIA");
    }
    EXPECT_EQ(achadoNaListaVendaItem(f, 30), "-") << "a product without its department is not in the list";
    EXPECT_EQ(achadoNaListaVendaItem(f, 789), "-") << "the local file's products are not the list";
    // The row a scan finds is the server product cursor's current row too.
    ASSERT_EQ(f.produtosVenda.localizar(f.BD, 10, &f.Ado_produtoRede), ProdutosVenda::Resultado::Achou);
    EXPECT_EQ(f.Ado_produtoRede.campo(QStringLiteral("CODIGO")).toLongLong(), 10);

    // Activation with the server answering leaves the source as it was.
    t.v.Form_Activate();
    EXPECT_EQ(f.BD.fonte(), servidor.fonte());
    EXPECT_EQ(t.janelas.chamadas, QStringList{});
}

TEST_F(FonteProdutos, ServidorMudoVoltaAoArquivoLocalUmaVez) {
    QTcpServer porta;
    porta.listen(QHostAddress::LocalHost);
    ServidorConfig mudo;
    mudo.host = QStringLiteral("127.0.0.1");
    mudo.porta = porta.serverPort();
    porta.close(); // nothing listens there: a silent server
    mudo.banco = QStringLiteral("lumivo");
    mudo.usuario = QStringLiteral("lumivo");
    EstadoGlobal& g = t.a.g;
    g.ModoRede = true;
    g.ServidorBD = mudo;
    CursoresForm2& f = t.a.form2;
    f.BD.apontar(FonteDados::doServidor(mudo)); // the list was on the server
    t.statusServidor = Mod_ICMP::IP_REQ_TIMED_OUT;

    t.v.Form_Activate();
    EXPECT_EQ(t.rotinas, (QStringList{"VerificaServidor", "VerificaServidor"}));
    EXPECT_EQ(t.t("Txt_Rede"), "OFF-LINE");
    EXPECT_EQ(f.BD.fonte(), local());
    EXPECT_EQ(f.BD.sql(), ProdutosVenda::ConsultaLocal());
    EXPECT_EQ(achadoNaListaVendaItem(f, 789), "ARROZ LOCAL");

    // Once on the local file, further activations and refreshes change nothing.
    t.sql(t.a.pasta.banco(), QStringLiteral("UPDATE PRODUTOS SET DESCRICAO = 'ARROZ NOVO' WHERE CODIGO = 789"));
    t.v.definirTexto(QStringLiteral("Txt_Rede"), QStringLiteral("X"));
    t.v.btAtualiza_Click();
    EXPECT_EQ(t.t("Txt_Rede"), "X");
    t.v.Form_Activate();
    EXPECT_EQ(achadoNaListaVendaItem(f, 789), "ARROZ LOCAL") << "the list was not reloaded";
    EXPECT_EQ(f.BD.fonte(), local());
    EXPECT_TRUE(t.janelas.chamadas.isEmpty());
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
}

// A list that cannot be read shows the database box and returns: the screen, and a sale on it,
// stay (the cursors' own handling would end the program).
TEST_F(FonteProdutos, ErroDaListaMostraACaixaDoBancoESegue) {
    t.a.g.RotinaAtual = QStringLiteral("frmVendaItem_Load()");
    t.sql(t.a.pasta.banco(), QStringLiteral("ALTER TABLE PRODUTOS RENAME TO PRODUTOS_VELHOS"));
    t.v.btAtualiza_Click();
    EXPECT_TRUE(t.janelas.chamadas.isEmpty()) << t.janelas.chamadas.join(" | ").toStdString();
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    const Caixa& c = t.a.msg.caixas[0];
    EXPECT_EQ(c.titulo, "ERRO");
    EXPECT_EQ(c.icone, Icone::Critico);
    EXPECT_TRUE(c.texto.startsWith(QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!\n\nFavor contactar Suporte e "
                                                  "repassar as informacoes abaixo:")))
        << c.texto.toStdString();
    EXPECT_TRUE(c.texto.endsWith(QStringLiteral("Rotina: frmVendaItem_Load()"))) << c.texto.toStdString();
}

// A screen shown again after it was unloaded ("SISTEMA BLOQUEADO") loads again, connect step
// included: a stand-alone terminal keeps its local products, the only copy it has.
TEST(VendaItem, NovaCargaNaoApagaProdutosDoTerminalSozinho) {
    for (const bool rede : {false, true}) {
        TelaVenda t;
        t.v.op.ConectaBancos = [](Contexto& ctx) { return Funcoes_Genericas::ConectaBancos(ctx); };
        t.v.op.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = Mod_ICMP::IP_REQ_TIMED_OUT; };
        const QSqlDatabase db = t.a.pasta.banco();
        t.sql(db, QStringLiteral("INSERT INTO Tb_ECF (PORTACOM, Marca, CodNacECF) VALUES (1, 'NFC-e', '990001')"));
        t.sql(db, QStringLiteral("UPDATE PARAMETROS SET VALOR = '%1' WHERE DESCRICAO = 'REDE'").arg(rede ? 1 : 0));
        t.v.Form_Load();
        t.sql(db, QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO) VALUES (789, 'CADASTRADO HOJE', 2)"));
        t.v.Form_Unload();
        t.v.Form_Load();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), rede ? 0 : 1) << (rede ? "network" : "stand-alone");
        EXPECT_EQ(t.a.g.ModoRede, rede);
    }
}

} // namespace
} // namespace lumivo::teste
