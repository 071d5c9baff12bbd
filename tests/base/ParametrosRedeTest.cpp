// Sale settings and company options at the connect step, on a real if.db and a real PostgreSQL
// server: stand-alone, network mode with the server answering, and with the server silent.
#include "base/ParametrosRede.h"

#include "base/Mensagens.h"
#include "ParametrosRedeFixture.h"

using namespace lumivo;
using namespace lumivo::teste;
using Funcoes_Genericas::CentraRodape;
using Funcoes_Genericas::LeParametrosBDRede;

namespace {

// Expected in stand-alone mode too, although the text speaks of the server: what triggers it is an
// empty report number in the source that was read. Tests compare the whole message list, so the
// accents must match exactly.
const QString Laudo = QString::fromUtf8("Laudo PAF-ECF não Cadastrado no Servidor BD");
const QString SemServidor = QString::fromUtf8("PDV sem comunicação com o Servidor!");

// Fills the server with sale settings, varying only the first footer, the service option and its
// rate. The spaces around BOA VISTA and the NULL second address line are deliberate: the global
// must keep both as stored, while the local copy holds the name trimmed.
void convendasNoServidor(QSqlDatabase db, const QVariant& rodape1 = QStringLiteral("OBRIGADO PELA PREFERENCIA"),
                         const QVariant& bServico = 1, const QVariant& iTaxa = 10.0) {
    executa(db, QStringLiteral("INSERT INTO Tb_ConVendas (FANTASIA, ENDERECO1, ENDERECO2, FONE, RODAPE1, RODAPE2, "
                               "Cupom_Adicional, bProdutos, dVias, bServico, iTaxa, bEstoque) VALUES "
                               "(' BOA VISTA ', 'RUA DAS FLORES, 120', NULL, '41 3333-4444', ?, 'VOLTE SEMPRE', "
                               "1, 1, 3, ?, ?, 0)"),
            {rodape1, bServico, iTaxa});
    executa(db, QStringLiteral("INSERT INTO Tb_SoftWare (NLaudo) VALUES ('LAUDO-0042')"));
}

// Differs from the server row in its texts, copies and rate, so an assertion shows which source
// was read. Cupom_Adicional 1 and dVias 5 are there to show when the load ignores them.
void convendasLocal(QSqlDatabase db) {
    executa(db, QStringLiteral("INSERT INTO Tb_ConVendas (FANTASIA, ENDERECO1, ENDERECO2, FONE, RODAPE1, RODAPE2, "
                               "Cupom_Adicional, bProdutos, dVias, bServico, iTaxa, bEstoque) VALUES "
                               "('LOJA LOCAL', 'AV BRASIL, 1', 'CENTRO', '4199998888', 'VOLTE SEMPRE', "
                               "'ATE LOGO', 1, 1, 5, 1, 12, 0)"));
    // Relies on a fresh if.db already holding the NLaudo row. An UPDATE that matches no row still
    // succeeds, so executa would report nothing if that row were gone.
    executa(db, QStringLiteral("UPDATE PARAMETROS SET VALOR = 'LAUDO-LOCAL' WHERE DESCRICAO = 'NLaudo'"));
}

// The left margin is passed in rather than computed, so the expected value does not repeat the
// arithmetic under test. For centrado(8, a text of 25) the result is 8 spaces, the text and 9
// spaces, 42 in all. leftJustified pads but does not cut a longer text.
QString centrado(int antes, const QString& texto) {
    const QString t = QString(antes, QLatin1Char(' ')) + texto;
    return t.leftJustified(LarguraCupom, QLatin1Char(' '));
}

// Flattens the first local row into one comparable string: six texts, then the table's row count,
// so a duplicated row shows up as a last field other than 1. An empty table and a failed query
// both give <sem linha>.
QString linhaConVendasLocal(QSqlDatabase db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT RODAPE1, RODAPE2, FANTASIA, ENDERECO1, ENDERECO2, FONE, "
                               "(SELECT COUNT(*) FROM Tb_ConVendas) FROM Tb_ConVendas ORDER BY ID_ConVendas")) ||
        !q.next())
        return QStringLiteral("<sem linha>");
    QStringList s;
    // NULL is spelled out because toString() turns it into an empty string, and the tests must
    // tell a copied NULL from a copied empty text.
    for (int i = 0; i < 7; ++i)
        s << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
    return s.join(QLatin1Char('|'));
}

} // namespace

TEST(CentraRodape, LarguraDoCupom) {
    struct Caso {
        QString texto;
        std::optional<QString> esperado;
    } casos[] = {
        {QStringLiteral("OBRIGADO PELA PREFERENCIA"), centrado(8, QStringLiteral("OBRIGADO PELA PREFERENCIA"))},
        {QStringLiteral("VOLTE SEMPRE"), centrado(15, QStringLiteral("VOLTE SEMPRE"))},
        {QString(), QString(42, QLatin1Char(' '))},
        {QString(41, QLatin1Char('A')), QString(41, QLatin1Char('A')) + QLatin1Char(' ')},
        {QString(39, QLatin1Char('B')), centrado(2, QString(39, QLatin1Char('B')))},
        {QStringLiteral("  X"), centrado(20, QStringLiteral("  X"))}, // 19.5 rounds to 20: not trimmed
        {QString(43, QLatin1Char('C')), QString(42, QLatin1Char('C'))},
        {QString(44, QLatin1Char('D')), std::nullopt},
    };
    for (const Caso& c : casos) {
        const auto r = CentraRodape(c.texto);
        EXPECT_EQ(r, c.esperado) << "texto de " << c.texto.size() << " caracteres";
        // The 44-character case has no value, so the width is checked only when a text came back.
        if (r) {
            EXPECT_EQ(r->size(), 42);
        }
    }
}

TEST(LeParametrosBDRede, IsoladoComTabelaVaziaUsaPadroesEGuardaOsTextos) {
    Terminal t(Servidor::Silencioso, false);
    EstadoGlobal& g = t.g();
    // These values are set to differ from the defaults, which separates what the load resets from
    // what it leaves alone. The search option, service option and rate must survive, while the
    // extra coupon falls to 0 and the DAV copies to 1.
    g.PesquisaPeloInicio = true; // from an earlier load of the run
    g.CobraServico = 1;
    g.TaxaServico = 10;
    g.CupomAdicional = 1;
    g.NumeroViasDAV = 4;

    LeParametrosBDRede(t.ctx());

    EXPECT_EQ(g.RotinaAtual, QStringLiteral("Funcoes_Genericas_LeParametrosBDRede"));
    // On this first load the default footer is used as it is, without centring. The same plain
    // text goes into the new row, and only the second load below, which finds that row, centres
    // it.
    EXPECT_EQ(g.RodapeCupom1, QStringLiteral("OBRIGADO PELA PREFERENCIA"));
    EXPECT_EQ(g.RodapeCupom2, QStringLiteral("VOLTE SEMPRE"));
    EXPECT_EQ(g.NomeFantasia.toString(), QString::fromUtf8("ERRO DE INICIALIZAÇÃO"));
    EXPECT_EQ(g.EnderecoLinha1.toString(), QString());
    EXPECT_EQ(g.TelefoneLoja, QString());
    EXPECT_EQ(g.BaixaEstoqueAtiva, 1);
    EXPECT_EQ(g.CupomAdicional, 0);
    EXPECT_EQ(g.NumeroViasDAV, 1);
    EXPECT_TRUE(g.PesquisaPeloInicio);
    EXPECT_EQ(g.CobraServico, 1);
    EXPECT_EQ(g.TaxaServico, 10);
    // The file's report number is Null: said once, then the copy leaves the empty number.
    EXPECT_EQ(t.a.msg.textos(), QStringList{Laudo});
    // valor gives <sem linha> when the query finds nothing, so an empty string here also proves
    // that the NLaudo row still exists.
    EXPECT_EQ(valor(t.local(), QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE DESCRICAO = 'NLaudo'")).toString(),
              QString());
    EXPECT_EQ(linhaConVendasLocal(t.local()),
              QString::fromUtf8("OBRIGADO PELA PREFERENCIA|VOLTE SEMPRE|ERRO DE INICIALIZAÇÃO|||" "|1"));
    // The silent server costs nothing but its local copies: no error box, the file still written.
    EXPECT_TRUE(QFile::exists(t.ini()));
    EXPECT_DOUBLE_EQ(g.IndiceICMS, 34.6);

    // The next start finds the row and centres it; no message any more.
    t.a.msg.caixas.clear();
    // The message list was emptied first because it accumulates across loads. An empty list now
    // shows that the report number, stored as empty text instead of Null, no longer raises the
    // warning.
    LeParametrosBDRede(t.ctx());
    EXPECT_EQ(g.RodapeCupom1, centrado(8, QStringLiteral("OBRIGADO PELA PREFERENCIA")));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(QLatin1Char('/')).toStdString();
}

TEST(LeParametrosBDRede, IsoladoLeACopiaLocalSemCupomAdicional) {
    Terminal t(Servidor::Silencioso, false);
    convendasLocal(t.local());
    EstadoGlobal& g = t.g();

    LeParametrosBDRede(t.ctx());

    EXPECT_EQ(g.RodapeCupom1, centrado(15, QStringLiteral("VOLTE SEMPRE")));
    EXPECT_EQ(g.RodapeCupom2, centrado(17, QStringLiteral("ATE LOGO")));
    EXPECT_EQ(g.NomeFantasia.toString(), QStringLiteral("LOJA LOCAL"));
    EXPECT_EQ(g.EnderecoLinha2.toString(), QStringLiteral("CENTRO"));
    EXPECT_EQ(g.TelefoneLoja, QStringLiteral("4199998888"));
    EXPECT_EQ(g.BaixaEstoqueAtiva, 0);
    // The local row holds Cupom_Adicional 1, dVias 5 and bProdutos 1, yet the expected values are
    // 0, 1 and false: stand-alone mode takes the texts and the stock option from the row but not
    // these three.
    EXPECT_EQ(g.CupomAdicional, 0);
    EXPECT_EQ(g.NumeroViasDAV, 1);
    EXPECT_FALSE(g.PesquisaPeloInicio);
    EXPECT_EQ(g.NumeroLaudo, QStringLiteral("LAUDO-LOCAL"));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(QLatin1Char('/')).toStdString();
}

TEST(LeParametrosBDRede, RedeComServidorRespondendo) {
    LUMIVO_EXIGE_SERVIDOR();
    Terminal t(Servidor::Respondendo, true);
    // Stops here if the database could not be created, since everything below writes to it.
    ASSERT_TRUE(t.srv->ok()) << t.srv->erro().toStdString();
    convendasNoServidor(t.servidor());
    empresaNoServidor(t.servidor());
    executa(t.servidor(), QStringLiteral("INSERT INTO Tb_Contador (CNPJ, CPF) VALUES (NULL, '12345678909')"));
    // A local row with other values is already present, so the load must both prefer the server
    // and replace this row. The copy checked at the end still counts one row.
    convendasLocal(t.local());
    EstadoGlobal& g = t.g();

    LeParametrosBDRede(t.ctx());

    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(g.StatusServidor, 0);
    EXPECT_EQ(g.RodapeCupom1, centrado(8, QStringLiteral("OBRIGADO PELA PREFERENCIA")));
    EXPECT_EQ(g.NomeFantasia.toString(), QStringLiteral(" BOA VISTA "));
    EXPECT_TRUE(g.EnderecoLinha2.isNull());
    EXPECT_EQ(g.CupomAdicional, 1);
    EXPECT_TRUE(g.PesquisaPeloInicio);
    EXPECT_EQ(g.NumeroViasDAV, 3);
    EXPECT_EQ(g.CobraServico, 1);
    EXPECT_DOUBLE_EQ(g.TaxaServico, 10.0);
    EXPECT_EQ(g.BaixaEstoqueAtiva, 0);
    EXPECT_EQ(g.NumeroLaudo, QStringLiteral("LAUDO-0042"));
    // Company options and accountant.
    EXPECT_EQ(g.CNPJLoja, QStringLiteral("12345678000195"));
    EXPECT_DOUBLE_EQ(g.IndiceICMS, 34.6); // a stored 0
    EXPECT_EQ(g.VerificaEstoqueVenda, 1);
    // The accountant's CNPJ is NULL on the server, which gives an empty text and lets the CPF be
    // read.
    EXPECT_EQ(g.ContadorCNPJ, QString());
    EXPECT_EQ(g.ContadorCPF, QStringLiteral("12345678909"));
    // The company record and the NFC-e file came with it.
    EXPECT_EQ(g.EmitenteRazaoSocial, QStringLiteral("MERCADO BOA VISTA LTDA"));
    EXPECT_TRUE(QFile::exists(t.ini()));
    // Local copy: the plain texts, one row, and the report number.
    EXPECT_EQ(linhaConVendasLocal(t.local()),
              QStringLiteral("OBRIGADO PELA PREFERENCIA|VOLTE SEMPRE|BOA VISTA|RUA DAS FLORES, 120|NULL|41 3333-4444|1"));
    EXPECT_EQ(valor(t.local(), QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE DESCRICAO = 'NLaudo'")).toString(),
              QStringLiteral("LAUDO-0042"));
}

TEST(LeParametrosBDRede, RedeComServidorSilenciosoUsaAsCopiasSemAsReescrever) {
    Terminal t(Servidor::Silencioso, true);
    convendasLocal(t.local());
    // Updates the company row that a fresh if.db already has. Its values differ from the defaults,
    // such as 17.5 against 34.6, so a passing check means the local copy was read.
    executa(t.local(), QStringLiteral("UPDATE Tb_Usuario SET CNPJ = '11222333000181', RS = 'COPIA LOCAL', "
                                      "IND_ICMS = 17.5, VendaPN = 1, ConAcesso = 1"));
    executa(t.local(), QStringLiteral("INSERT INTO Tb_Contador (CNPJ, CPF) VALUES ('99888777000166', NULL)"));
    // Taken before the load, so the later comparison shows that a silent server leaves the local
    // row untouched.
    const QString antes = linhaConVendasLocal(t.local());
    EstadoGlobal& g = t.g();

    LeParametrosBDRede(t.ctx()); // 127.0.0.1 answers the ping; its database port is closed

    EXPECT_EQ(t.a.msg.textos(), QStringList{SemServidor});
    EXPECT_EQ(g.RodapeCupom1, centrado(15, QStringLiteral("VOLTE SEMPRE")));
    // The same local row gives 0 in stand-alone mode. In network mode its Cupom_Adicional is
    // honoured even when the server is silent, while the DAV copies still stay at 1.
    EXPECT_EQ(g.CupomAdicional, 1);
    EXPECT_EQ(g.NumeroViasDAV, 1);
    EXPECT_FALSE(g.PesquisaPeloInicio);
    EXPECT_EQ(g.BaixaEstoqueAtiva, 0);
    EXPECT_EQ(g.NumeroLaudo, QStringLiteral("LAUDO-LOCAL"));
    EXPECT_EQ(linhaConVendasLocal(t.local()), antes);
    // Server values fall back to their local copies.
    EXPECT_EQ(g.CNPJLoja, QStringLiteral("11222333000181"));
    EXPECT_DOUBLE_EQ(g.IndiceICMS, 17.5);
    EXPECT_EQ(g.VerificaEstoqueVenda, 1);
    EXPECT_EQ(g.ContadorCNPJ, QStringLiteral("99888777000166"));
    EXPECT_EQ(g.EmitenteRazaoSocial, QStringLiteral("COPIA LOCAL"));
    EXPECT_EQ(g.ControleAcesso, 1);
}

TEST(LeParametrosBDRede, PingSemRespostaNaoTentaOServidor) {
    Terminal t(Servidor::Silencioso, true);
    SondaFixa sonda(Mod_ICMP::IP_REQ_TIMED_OUT);
    LeParametrosBDRede(t.ctx(), sonda);
    EXPECT_EQ(sonda.pings, 2); // the load's ping and the company record's
    EXPECT_EQ(t.g().StatusServidor, Mod_ICMP::IP_REQ_TIMED_OUT);
    // The list comparison also fixes the order: the report number warning comes before the one
    // about the server. Here if.db has no report number, so both appear.
    EXPECT_EQ(t.a.msg.textos(), (QStringList{Laudo, SemServidor}));
    // Stand-alone mode stores the default texts in an empty table; network mode uses them for this
    // run only.
    EXPECT_EQ(linhaConVendasLocal(t.local()), QStringLiteral("<sem linha>")); // no row added
    EXPECT_EQ(t.g().RodapeCupom2, QStringLiteral("VOLTE SEMPRE"));
}

// Values of the server's rows, each with what it gives.
TEST(LeParametrosBDRede, ValoresDoServidor) {
    LUMIVO_EXIGE_SERVIDOR();
    // The rate counts only when the service option is 1: option 2 or NULL gives 0 although the row
    // holds 10. A NULL rate also gives 0.
    struct Caso {
        const char* nome;
        QVariant bServico, iTaxa;
        int cobra;
        double taxa;
    } casos[] = {
        {"servico 2", 2, 10.0, 2, 0},
        {"servico 1 sem taxa", 1, QVariant(), 1, 0},
        {"servico nulo", QVariant(), 10.0, 0, 0},
    };
    for (const Caso& c : casos) {
        // Built inside the loop so each case gets its own databases, and the destructor closes the
        // connections before the next case starts.
        Terminal t(Servidor::Respondendo, true);
        convendasNoServidor(t.servidor(), QStringLiteral("OBRIGADO"), c.bServico, c.iTaxa);
        empresaNoServidor(t.servidor());
        // A value no case expects, so a rate of 0 must have been written by the load.
        t.g().TaxaServico = 99;
        LeParametrosBDRede(t.ctx());
        EXPECT_EQ(t.g().CobraServico, c.cobra) << c.nome;
        EXPECT_DOUBLE_EQ(t.g().TaxaServico, c.taxa) << c.nome;
        EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << c.nome;
    }
}

TEST(LeParametrosBDRede, RodapeLongoDemaisMostraOErroEParaACarga) {
    LUMIVO_EXIGE_SERVIDOR();
    Terminal t(Servidor::Respondendo, true);
    // 44 is the shortest length that CentraRodape refuses; 43 would be cut to 42 and the load
    // would go on.
    convendasNoServidor(t.servidor(), QString(44, QLatin1Char('X')));
    empresaNoServidor(t.servidor());
    LeParametrosBDRede(t.ctx());
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    const Caixa& cx = t.a.msg.caixas.first();
    EXPECT_EQ(cx.titulo, QStringLiteral("ERRO"));
    EXPECT_EQ(cx.icone, Icone::Critico);
    // Only the two ends of the text are compared; the error detail between them is left open.
    EXPECT_TRUE(cx.texto.startsWith(QString::fromUtf8("PROBLEMAS COM A CONEXÃO COM O BD!\n\n")));
    EXPECT_TRUE(cx.texto.endsWith(QStringLiteral("Rotina: Funcoes_Genericas_LeParametrosBDRede\n")));
    EXPECT_EQ(t.g().EmitenteRazaoSocial, QString()); // nothing after the failure
    EXPECT_FALSE(QFile::exists(t.ini()));
    // The local copy is written after the footers are centred, so a failure there leaves the table
    // without a row.
    EXPECT_EQ(linhaConVendasLocal(t.local()), QStringLiteral("<sem linha>"));
}

TEST(LeParametrosBDRede, OpcoesDaEmpresaComFalhas) {
    LUMIVO_EXIGE_SERVIDOR();
    {   // IND_ICMS Null: the box, the index kept, the CNPJ already read.
        Terminal t(Servidor::Respondendo, true);
        convendasNoServidor(t.servidor());
        empresaNoServidor(t.servidor());
        executa(t.servidor(), QStringLiteral("UPDATE Tb_Usuario SET IND_ICMS = NULL"));
        executa(t.servidor(), QStringLiteral("INSERT INTO Tb_Contador (CNPJ) VALUES ('99888777000166')"));
        // Neither the stored value nor the 34.6 default, so finding 12 afterwards shows that this
        // failure leaves the index alone. The next block expects 34.6 instead.
        t.g().IndiceICMS = 12;
        LeParametrosBDRede(t.ctx());
        ASSERT_EQ(t.a.msg.caixas.size(), 1);
        EXPECT_EQ(t.a.msg.caixas.first().titulo, QStringLiteral("ERRO"));
        EXPECT_DOUBLE_EQ(t.g().IndiceICMS, 12);
        EXPECT_EQ(t.g().CNPJLoja, QStringLiteral("12345678000195"));
        // The server does have an accountant row, so the empty text shows that reading stopped
        // before it.
        EXPECT_EQ(t.g().ContadorCNPJ, QString());
    }
    {   // A missing column after the row was found: the defaults of the second error path.
        Terminal t(Servidor::Respondendo, true);
        convendasNoServidor(t.servidor());
        empresaNoServidor(t.servidor());
        executa(t.servidor(), QStringLiteral("ALTER TABLE Tb_Usuario DROP COLUMN IND_ISS"));
        executa(t.servidor(), QStringLiteral("INSERT INTO Tb_Contador (CNPJ) VALUES ('99888777000166')"));
        // Starts at 1 so that the 0 expected below can only come from the error path's reset.
        t.g().VerificaEstoqueVenda = 1;
        LeParametrosBDRede(t.ctx());
        ASSERT_EQ(t.a.msg.caixas.size(), 1);
        EXPECT_TRUE(t.a.msg.caixas.first().texto.contains(QStringLiteral("3265")));
        EXPECT_DOUBLE_EQ(t.g().IndiceICMS, 34.6);
        EXPECT_EQ(t.g().VerificaEstoqueVenda, 0);
        EXPECT_EQ(t.g().ContadorCNPJ, QString()); // the accountant is not read
    }
}

TEST(LeParametrosBDRede, Contador) {
    LUMIVO_EXIGE_SERVIDOR();
    // The CPF is read only when the CNPJ is NULL, and one made of zeros counts as absent. When it
    // is not taken, the earlier CPF stays, whereas the CNPJ is overwritten in each case, with an
    // empty text for NULL.
    struct Caso {
        QVariant cnpj, cpf;
        QString cnpjEsperado, cpfEsperado;
    } casos[] = {
        {QStringLiteral("99888777000166"), QStringLiteral("12345678909"), QStringLiteral("99888777000166"),
         QStringLiteral("ANTERIOR")},
        {QVariant(), QStringLiteral("00000000000"), QString(), QStringLiteral("ANTERIOR")},
        {QVariant(), QVariant(), QString(), QStringLiteral("ANTERIOR")},
        {QVariant(), QStringLiteral("12345678909"), QString(), QStringLiteral("12345678909")},
    };
    for (const Caso& c : casos) {
        Terminal t(Servidor::Respondendo, true);
        convendasNoServidor(t.servidor());
        empresaNoServidor(t.servidor());
        // The list has two entries even when both are NULL, so executa takes its prepared path and
        // binds real NULLs.
        executa(t.servidor(), QStringLiteral("INSERT INTO Tb_Contador (CNPJ, CPF) VALUES (?, ?)"), {c.cnpj, c.cpf});
        t.g().ContadorCNPJ = QStringLiteral("ANTERIOR");
        t.g().ContadorCPF = QStringLiteral("ANTERIOR");
        LeParametrosBDRede(t.ctx());
        EXPECT_EQ(t.g().ContadorCNPJ, c.cnpjEsperado) << c.cpf.toString().toStdString();
        EXPECT_EQ(t.g().ContadorCPF, c.cpfEsperado) << c.cpf.toString().toStdString();
    }
}
