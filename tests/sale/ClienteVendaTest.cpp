// The sale's customer: the CPF check, the customer search and the reload by document against
// the real server's CLIENTES, the boxes of a stand-alone terminal, a silent server and a server
// that refuses the connection, and the temporary customer dialog.

#include "VendaTeste.h"
#include "base/Mod_ICMP.h"
#include "sale/ClienteVenda.h"

namespace lumivo::teste {
namespace {

// The verdict is checked on raw digits, on punctuated text and on malformed text. Each case that
// fails prints its own text, so one wrong digit does not hide the others.
TEST(ClienteVenda, ValidaCPF) {
    struct Caso {
        const char* texto;
        bool valido;
    };
    // Equal digits need a rule of their own, because the check-digit sums accept them. For nine
    // ones the first sum is 54, whose remainder by 11 is 10, giving 11 - 10 = 1, and the second
    // sum, 65, gives 1 again.
    for (const Caso c : {
             // Weights 10 down to 2 over 529982247 add up to 295, remainder 9 by 11, so the first
             // check digit is 2. Weights 11 down to 2 over 5299822472 add up to 347, remainder 6,
             // so the second is 5.
             Caso{"52998224725", true},
             Caso{"52998224726", false},     // last digit changed
             Caso{"52998224735", false},     // first check digit changed
             Caso{"11144477735", true},
             Caso{"00000000000", false},     // eleven equal digits
             Caso{"11111111111", false},
             Caso{"99999999999", false},
             Caso{"529.982.247-25", true},   // punctuation stripped
             Caso{" 529.982.247-25 ", true},
             Caso{"5299822472", false},      // short
             Caso{"529982247250", false},    // long
             Caso{"5299822472a", false},     // letters
             Caso{"", false},
         }) {
        EXPECT_EQ(Funcoes_NFCe::Valida_CPF(QString::fromLatin1(c.texto)), c.valido) << c.texto;
    }
}

// The customer fields a search leaves.
struct Campos {
    // The order here is the order of the initialisers in de() and of the expected list in the
    // tests. Nearly all the fields are QString, so two swapped names would still compile; change
    // the three places together.
    QString documento, nome, endereco, numero, complemento, bairro, cidade, uf, cep, fone, email, municipio, codUF, ie,
        pais, documentoCliente;
    int tipo;
    double codigo;
    // Takes copies of the global fields, so the result no longer follows later changes to g.
    static Campos de(const EstadoGlobal& g) {
        return {g.ConsumidorDocumento, g.ConsumidorNome, g.ConsumidorEndereco, g.ConsumidorNumero,
                g.ConsumidorComplemento, g.ConsumidorBairro, g.ConsumidorCidade, g.ConsumidorUF, g.ConsumidorCEP,
                g.ConsumidorFone, g.ConsumidorEmail, g.ConsumidorCodigoMunicipio, g.ConsumidorCodigoUF, g.ConsumidorIE,
                g.ConsumidorCodigoPais, g.DocumentoCliente, g.TipoDocumentoConsumidor, g.CodigoClienteCupom};
    }
    // Compares every member, so a field added to the struct takes part without further code.
    bool operator==(const Campos&) const = default;
};

// Has 47 characters, more than the 40 of the receipt's name line: the cut falls right after the F
// of FERREIRA, while the recipient's name must keep all 47.
const QString NomeLongo = QStringLiteral("MARIA APARECIDA DOS SANTOS DE OLIVEIRA FERREIRA");

// Each test gets its own sale screen and a server database with three customers. The ping is
// replaced by the status field, so only the database has to be real.
class BuscaCliente : public ::testing::Test {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        servidor = std::make_unique<BancoServidor>();
        // A fatal failure in SetUp keeps googletest from running the test body, so the bodies can
        // use servidor without checking it.
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        EstadoGlobal& g = t.a.g;
        // Network mode and the server's settings must be in place before Form_Load, which turns a
        // terminal outside network mode away.
        g.ModoRede = true;
        g.ServidorBD = servidor->config();
        g.TituloSistema = QStringLiteral("Lumivo PDV");
        const QSqlDatabase db = servidor->banco();
        // Listed by name, ANA, MARIA and PEDRO are rows 0, 1 and 2, the numbers the tests use. ANA
        // has Nulls and a blank after her street, MARIA has every column filled and blanks around
        // her card number, and PEDRO has an empty complement.
        t.sql(db, QStringLiteral(
                      "INSERT INTO CLIENTES (ID_CODIGO, Tipo_Cli, CPF, NOME, ENDERECO, Numero, Complemento, BAIRRO, "
                      "CIDADE, UF, CEP, Telefone, Email, Cod_Cidade, Cod_UF, IE, Mat_Cartao, DP, Data_Compra) VALUES "
                      "(7, 0, '111.444.777-35', 'ANA PAULA', 'RUA DAS FLORES ', NULL, NULL, 'CENTRO', 'SAO PAULO', "
                      "'SP', NULL, NULL, NULL, '3550308', '35', NULL, NULL, NULL, NULL), "
                      "(8, 1, '529.982.247-25', '") +
                      NomeLongo +
                      QStringLiteral("', 'AV BRASIL', '1500', 'APTO 31', 'JARDIM AMERICA', 'CAMPINAS', 'SP', "
                                     "'13010-000', '(19) 3232-1000', 'maria@exemplo.com.br', '3509502', '35', "
                                     "'123456789', ' 55443322 ', 'B2', DATE '2026-11-30'), "
                                     "(9, 0, '12.345.678/0001-95', 'PEDRO ALVES', 'RUA X', '10', '', 'VILA NOVA', "
                                     "'SANTOS', 'SP', NULL, '13 4000-1000', NULL, '3548500', '35', NULL, NULL, NULL, "
                                     "NULL)"));
    }
    // The replaced check writes status into the global state instead of pinging. It reads status
    // when it is called, and it holds the fixture's address, so the returned object must not
    // outlive the test.
    std::unique_ptr<MostraClientesLogica> busca() {
        auto l = std::make_unique<MostraClientesLogica>(t.a.ctx);
        l->VerificaServidor = [this](Contexto& ctx) { ctx.g->StatusServidor = status; };
        return l;
    }
    // Column 1 is NOME, the second entry of Colunas().
    QStringList nomes(const MostraClientesLogica& l) const {
        QStringList r;
        for (int i = 0; i < l.linhas(); ++i)
            r << l.texto(i, 1);
        return r;
    }

    TelaVenda t;
    std::unique_ptr<BancoServidor> servidor;
    qint32 status = Mod_ICMP::IP_SUCCESS;
};

// The key-down handler receives the text as it was before the key, so the list runs one letter
// behind the typing: the first key searches with an empty text and keeps all three rows.
TEST_F(BuscaCliente, ListaPorNomeEBuscaDesdeOTextoAntesDaTecla) {
    auto l = busca();
    ASSERT_TRUE(l->Form_Load());
    EXPECT_TRUE(l->Form_Activate());
    EXPECT_EQ(t.a.g.RotinaAtual, "frmMostraClientes_onLoad()");
    EXPECT_EQ(l->Label1(), "ON-LINE");
    EXPECT_TRUE(l->Command1Habilitado());
    EXPECT_EQ(nomes(*l), (QStringList{"ANA PAULA", NomeLongo, "PEDRO ALVES"}));
    QStringList legendas;
    for (const auto& c : MostraClientesLogica::Colunas())
        legendas << c.legenda;
    EXPECT_EQ(legendas, (QStringList{"CFP / CNPJ", "NOME", "ENDEREÇO", "BAIRRO", "CIDADE", "UF", "TELEFONE",
                                     "DT. ULT. COMPRA"}));
    // Column 7 is the last purchase, stored as the date 2026-11-30 and shown day first.
    EXPECT_EQ(l->texto(1, 7), "30/11/2026");
    EXPECT_EQ(l->texto(0, 6), "") << "a Null shows as nothing";

    // M: the box was still empty at key-down; A: from M on.
    EXPECT_FALSE(l->Txt_Cons_RSocial_KeyDown('M', QString()));
    EXPECT_EQ(l->linhas(), 3);
    EXPECT_FALSE(l->Txt_Cons_RSocial_KeyDown('A', QStringLiteral("M")));
    // PEDRO ALVES stays although he does not start with M: the search keeps the names from the
    // text onwards in alphabetical order, not those that begin with it.
    EXPECT_EQ(nomes(*l), (QStringList{NomeLongo, "PEDRO ALVES"}));
    EXPECT_TRUE(l->Txt_Cons_RSocial_KeyDown(40, QStringLiteral("MA"))) << "Down goes into the list";
    // Letters are turned into capitals as they are typed, the form in which the names are stored
    // here.
    EXPECT_EQ(MostraClientesLogica::Txt_Cons_RSocial_KeyPress(u'a'), u'A');

    // A text that would break a quoted query is only a value.
    l->Txt_Cons_RSocial_KeyDown('X', QStringLiteral("Z' OR '1'='1"));
    // Z sorts after PEDRO ALVES, so the text taken as a value finds nobody. Had the OR part become
    // a condition, all three rows would be back.
    EXPECT_EQ(l->linhas(), 0);
    l->Command1_Click();
    EXPECT_FALSE(l->fechado()) << "no row, no choice";
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
}

// One choice fills two separate sets of globals: the recipient fields of the NFC-e, kept whole,
// and the seven printed lines, cut or padded to their width.
TEST_F(BuscaCliente, EscolhaComCartaoPreencheOsSeteLinhas) {
    auto l = busca();
    ASSERT_TRUE(l->Form_Load());
    l->definirLinhaAtual(1);
    l->Command1_Click();
    EXPECT_TRUE(l->fechado());
    const EstadoGlobal& g = t.a.g;
    // The document is expected twice, as the recipient's and as the customer's. The 1 and the 8
    // come from Tipo_Cli and ID_CODIGO, while the country 1058 is not among the columns inserted
    // for the customer.
    EXPECT_EQ(Campos::de(g),
              (Campos{"529.982.247-25", NomeLongo, "AV BRASIL", "1500", "APTO 31", "JARDIM AMERICA", "CAMPINAS", "SP",
                      "13010-000", "(19) 3232-1000", "maria@exemplo.com.br", "3509502", "35", "123456789", "1058",
                      "529.982.247-25", 1, 8}));
    EXPECT_EQ(g.ClienteCupom[0], QStringLiteral("529.982.247-25").leftJustified(30));
    EXPECT_EQ(g.ClienteCupom[1], NomeLongo.left(40)) << "the NFC-e name keeps it whole";
    // Street, number and complement are joined by single blanks into 22 characters, then padded
    // with 18 more to fill the 40.
    EXPECT_EQ(g.ClienteCupom[2], QStringLiteral("AV BRASIL 1500 APTO 31").leftJustified(40));
    EXPECT_EQ(g.ClienteCupom[3], QStringLiteral("JARDIM AMERICA  CAMPINAS - SP").leftJustified(40));
    // Unlike the lines above it, this one and the two card lines are expected without padding.
    EXPECT_EQ(g.ClienteCupom[4], "TELEFONE: (19) 3232-1000");
    // The card number is stored with a blank on each side and is trimmed before it is printed.
    EXPECT_EQ(g.ClienteCupom[5], "Matriculo Cartão: 55443322");
    EXPECT_EQ(g.ClienteCupom[6], "PD: B2");
    EXPECT_EQ(g.ClienteSelecionado, 1);
}

TEST_F(BuscaCliente, SemCartaoENumeroNulo) {
    EstadoGlobal& g = t.a.g;
    // Filled beforehand so that a line left alone can be told from one that was blanked.
    g.ClienteCupom[5] = QStringLiteral("antes 6");
    g.ClienteCupom[6] = QStringLiteral("antes 7");
    auto l = busca();
    ASSERT_TRUE(l->Form_Load());
    l->definirLinhaAtual(0);
    l->Command1_Click();
    EXPECT_EQ(g.ClienteCupom[2], QStringLiteral("RUA DAS FLORES   ").leftJustified(40))
        << "the street as shown, then two blanks around the Null parts";
    EXPECT_EQ(g.ClienteCupom[4], "TELEFONE: ");
    EXPECT_EQ(g.ClienteCupom[5], "antes 6") << "the card lines keep what they held";
    EXPECT_EQ(g.ClienteCupom[6], "antes 7");
    // The blank stored after the street is trimmed in the recipient field.
    EXPECT_EQ(g.ConsumidorEndereco, "RUA DAS FLORES");
    EXPECT_EQ(g.ConsumidorNumero, "");
    EXPECT_EQ(g.ConsumidorCEP, "");
    EXPECT_EQ(g.CodigoClienteCupom, 7);
    EXPECT_EQ(g.TipoDocumentoConsumidor, 0);
}

TEST_F(BuscaCliente, SairNaoEscolhe) {
    EstadoGlobal& g = t.a.g;
    g.ConsumidorNome = QStringLiteral("ANTES");
    // Starts as if a customer had been chosen before: leaving must drop that mark but keep the
    // earlier customer's name.
    g.ClienteSelecionado = 1;
    auto l = busca();
    ASSERT_TRUE(l->Form_Load());
    l->cmdClose_Click();
    EXPECT_TRUE(l->fechado());
    EXPECT_EQ(g.ClienteSelecionado, 0);
    EXPECT_EQ(g.ConsumidorNome, "ANTES");
    EXPECT_TRUE(g.ClienteCupom[0].isEmpty());
}

// An empty table does not make Form_Load fail. It shows the message and answers true, and it is
// Form_Activate that closes the window and answers false.
TEST_F(BuscaCliente, TabelaVaziaFechaNaAtivacao) {
    t.sql(servidor->banco(), QStringLiteral("DELETE FROM CLIENTES"));
    auto l = busca();
    ASSERT_TRUE(l->Form_Load());
    EXPECT_EQ(t.a.msg.caixas, (QList<Caixa>{{"Lumivo PDV", "Não Existe Clientes Cadastrados", Icone::Critico, Botoes::Ok, 1}}));
    EXPECT_FALSE(l->Form_Activate());
    EXPECT_TRUE(l->fechado());
}

TEST_F(BuscaCliente, RecargaPorDocumento) {
    EstadoGlobal& g = t.a.g;
    g.ClienteCupom[5] = QStringLiteral("antes 6");
    // Not found: nothing changes.
    Funcoes_NFCe::Carrega_Cliente_CPF(t.a.ctx, t.v, QStringLiteral("529.982.247-2"));
    Funcoes_NFCe::Carrega_Cliente_CPF(t.a.ctx, t.v, QStringLiteral("x' OR '1'='1"));
    // The first text is MARIA's document without its last digit, which a search by prefix would
    // have found. The second would match every row if its quotes became part of the query.
    EXPECT_TRUE(g.ConsumidorNome.isEmpty());
    EXPECT_EQ(g.ClienteSelecionado, 0);

    // The document is passed with its punctuation, exactly as CLIENTES stores it.
    Funcoes_NFCe::Carrega_Cliente_CPF(t.a.ctx, t.v, QStringLiteral("529.982.247-25"));
    EXPECT_EQ(g.ConsumidorNome, NomeLongo);
    EXPECT_EQ(g.DocumentoCliente, "529.982.247-25");
    EXPECT_EQ(g.ClienteCupom[1], NomeLongo.left(40));
    EXPECT_EQ(g.ClienteCupom[2], QStringLiteral("AV BRASIL 1500 APTO 31").leftJustified(40));
    EXPECT_EQ(g.ClienteCupom[4], "TELEFONE: (19) 3232-1000");
    EXPECT_EQ(g.ClienteCupom[5], "antes 6") << "the card lines are not restored";
    EXPECT_EQ(g.ClienteSelecionado, 1);
    EXPECT_EQ(t.t("lbCli1"), g.ClienteCupom[0]) << "the block is shown";
    // The reload moves the shared BD_Prod cursor to the server and does not move it back, so code
    // that reads products through it afterwards has to point it again.
    EXPECT_EQ(t.a.form2.BD_Prod.fonte().tipo, TipoConexao::Servidor) << "left on the server's CLIENTES";
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
}

TEST(BuscaClienteSemServidor, TerminalIsolado) {
    TelaVenda t;
    t.a.g.TituloSistema = QStringLiteral("Lumivo PDV");
    MostraClientesLogica l(t.a.ctx);
    int pings = 0;
    l.VerificaServidor = [&](Contexto&) { ++pings; };
    // Outside network mode the load answers false and closes at once, before the server check,
    // which is why the ping count stays at zero.
    EXPECT_FALSE(l.Form_Load());
    EXPECT_TRUE(l.fechado());
    EXPECT_EQ(pings, 0);
    EXPECT_EQ(t.a.msg.caixas, (QList<Caixa>{{"Lumivo PDV", "Favor configurar PDV em rede!", Icone::Informacao, Botoes::Ok, 1}}));
}

TEST(BuscaClienteSemServidor, ServidorMudo) {
    TelaVenda t;
    t.a.g.ModoRede = true;
    t.a.g.TituloSistema = QStringLiteral("Lumivo PDV");
    MostraClientesLogica l(t.a.ctx);
    // Any status other than IP_SUCCESS would serve here; no packet is sent.
    l.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = 11010; };
    EXPECT_TRUE(l.Form_Load()) << "shown, with Sair as the only way out";
    EXPECT_TRUE(l.Form_Activate());
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Sem comunicação com Servidor de Banco de Dados!"});
    EXPECT_EQ(t.a.msg.caixas[0].icone, Icone::Informacao);
    EXPECT_FALSE(l.Command1Habilitado());
    EXPECT_EQ(l.linhas(), 0);
    EXPECT_FALSE(l.Txt_Cons_RSocial_KeyDown('A', QString()));
    EXPECT_TRUE(t.a.form2.BD_Prod.sql().isEmpty()) << "no query";
    // Called directly although the button is disabled: with no row the handler itself must refuse
    // to choose and to close.
    l.Command1_Click();
    EXPECT_FALSE(l.fechado());
    l.cmdClose_Click();
    EXPECT_TRUE(l.fechado());
}

// A server that answers the ping but refuses the connection: the error box keeps its address,
// port and login out.
TEST(BuscaClienteSemServidor, ErroDeConexaoSemDadosDoServidor) {
    TelaVenda t;
    EstadoGlobal& g = t.a.g;
    g.ModoRede = true;
    g.ServidorBD.host = QStringLiteral("127.0.0.1");
    // Loopback port 1 normally has no listener, so the connection is refused at once instead of
    // waiting for a timeout.
    g.ServidorBD.porta = 1;
    g.ServidorBD.banco = QStringLiteral("banco_secreto");
    g.ServidorBD.usuario = QStringLiteral("usuario_secreto");
    MostraClientesLogica l(t.a.ctx);
    l.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = Mod_ICMP::IP_SUCCESS; };
    EXPECT_TRUE(l.Form_Load());
    // Fatal, because the next line reads the first box.
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    const Caixa& c = t.a.msg.caixas[0];
    EXPECT_EQ(c.titulo, "ERRO");
    EXPECT_EQ(c.icone, Icone::Critico);
    EXPECT_TRUE(c.texto.startsWith(QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!"))) << c.texto.toStdString();
    EXPECT_TRUE(c.texto.contains(QStringLiteral("Rotina: frmMostraClientes_onLoad()")));
    // The word secreto is part of both the database name and the user name, so one search covers
    // the two. The entries port= and host would catch a connection string copied into the message.
    for (const char* segredo : {"127.0.0.1", "secreto", "port=", "host"})
        EXPECT_FALSE(c.texto.contains(QLatin1String(segredo), Qt::CaseInsensitive)) << segredo << ": " << c.texto.toStdString();
    EXPECT_FALSE(l.Command1Habilitado());
    EXPECT_EQ(l.linhas(), 0);
}

// The dialog reads and writes the same seven ClienteCupom lines that the customer search fills,
// but with widths of its own: 29 for the document and 30 for the name, against 30 and 40 there.
TEST(CliTemp, LinhasDeLarguraFixa) {
    TelaVenda t;
    EstadoGlobal& g = t.a.g;
    g.ClienteCupom[0] = QStringLiteral("123.456.789-09");
    g.ClienteCupom[1] = QStringLiteral("   ");
    g.ClienteCupom[6] = QStringLiteral("SANTOS-SP");
    CliTempLogica l(t.a.ctx);
    l.Form_Load();
    EXPECT_EQ(l.legenda(), "Cliente Temporário");
    EXPECT_EQ(l.textos()[CliTempLogica::CPF], "123.456.789-09");
    EXPECT_EQ(l.textos()[CliTempLogica::Nome], "") << "a blank line leaves its box empty";
    EXPECT_EQ(l.textos()[CliTempLogica::Cidade], "SANTOS-SP");
    // Only some boxes turn letters into capitals: the name does, the document leaves the key as
    // typed.
    EXPECT_EQ(CliTempLogica::KeyPress(CliTempLogica::Nome, u'j'), u'J');
    EXPECT_EQ(CliTempLogica::KeyPress(CliTempLogica::CPF, u'x'), u'x');

    l.Command1_Click();
    EXPECT_TRUE(l.fechado());
    EXPECT_EQ(g.ClienteCupom[1], "   ") << "cancela changes nothing";

    // The cancelled dialog is already closed, so confirming is tried on a new one.
    CliTempLogica ok(t.a.ctx);
    ok.Form_Load();
    ok.OK_Click({QStringLiteral("123.456.789-09"), QStringLiteral("JOSE DA SILVA"),
                 QStringLiteral("RUA DOS ANDRADAS 1234X"), QStringLiteral("FUNDOS"), QStringLiteral("11000-000"),
                 QStringLiteral("CENTRO"), QStringLiteral("SANTOS-SP")});
    // One width per line, in the order of the texts passed to OK_Click. The 22-character street
    // loses its last three characters, and the nine-character CEP gains one blank.
    const int larguras[] = {29, 30, 19, 19, 10, 19, 19};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(g.ClienteCupom[static_cast<size_t>(i)].size(), larguras[i]) << i;
    EXPECT_EQ(g.ClienteCupom[2], "RUA DOS ANDRADAS 12") << "cut to its line";
    EXPECT_EQ(g.ClienteCupom[4], "11000-000 ");
    EXPECT_EQ(g.ClienteSelecionado, 1);
    EXPECT_TRUE(g.ConsumidorDocumento.isEmpty()) << "no recipient field is written";
}

} // namespace
} // namespace lumivo::teste
