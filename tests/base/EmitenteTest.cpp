// The company record: read from the server's one row in network mode, its local copy refreshed,
// the box without exactly one row, and access control that never falls open.
#include "base/Emitente.h"

#include "base/Mensagens.h"
#include "ParametrosRedeFixture.h"

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::Funcoes_Genericas;

namespace {

const QString SemServidor = QString::fromUtf8("PDV sem comunicação com o Servidor!");

QString linhaLocal(QSqlDatabase db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT CNPJ, RS, N_Sint, UF, Regime_Tributario, FAX, ConAcesso, "
                               "(SELECT COUNT(*) FROM Tb_Usuario) FROM Tb_Usuario ORDER BY ID_Usuario")) ||
        !q.next())
        return QStringLiteral("<sem linha>");
    QStringList s;
    for (int i = 0; i < 8; ++i)
        s << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
    return s.join(QLatin1Char('|'));
}

} // namespace

TEST(Emitente, CodigoDoRegime) {
    EXPECT_EQ(CodigoRegime(QStringLiteral("Simples Nacional")), 1);
    EXPECT_EQ(CodigoRegime(QStringLiteral("Simples Nacional - Excesso de sublimite de receita bruta")), 2);
    EXPECT_EQ(CodigoRegime(QStringLiteral("SIMPLES NACIONAL")), 3);
    EXPECT_EQ(CodigoRegime(QStringLiteral("Regime Normal")), 3);
    EXPECT_EQ(CodigoRegime(QString()), 3);
    // A record may store the note's code itself.
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(CodigoRegime(QStringLiteral(" %1 ").arg(c)), c);
    EXPECT_EQ(CodigoRegime(QStringLiteral("Simples Nacional - Microempreendedor individual - MEI")), 4);
    EXPECT_EQ(CodigoRegime(QStringLiteral("5")), 3);
}

TEST(Emitente, IsoladoSemEmpresaNoArquivoNaoGrava) {
    Terminal t(Servidor::Silencioso, false);
    const QString antes = linhaLocal(t.local());
    EXPECT_FALSE(LeEmitente(t.ctx()));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
    EXPECT_EQ(t.g().EmitenteCNPJ, QString());
    EXPECT_EQ(t.g().ControleAcesso, 0);
    EXPECT_EQ(linhaLocal(t.local()), antes);
}

// The notes of a stand-alone NFC-e terminal and the fiscal files of a stand-alone printer terminal
// (the Sintegra file runs only there) carry the company of its own file; nothing is written back.
class EmitenteIsolado : public ::testing::TestWithParam<const char*> {};

TEST_P(EmitenteIsolado, LeAEmpresaDoArquivoLocal) {
    Terminal t(Servidor::Silencioso, false);
    executa(t.local(), QStringLiteral("UPDATE Tb_Usuario SET CNPJ = '12345678000195', RS = ' MERCADO LOCAL LTDA ', "
                                      "UF = 'SP', Cod_UF = '35', Cod_Mun = '3509502', IE = '123456789', "
                                      "Regime_Tributario = 'Simples Nacional'"));
    const QString antes = linhaLocal(t.local());
    t.g().TecnologiaECF = QString::fromLatin1(GetParam());
    EXPECT_FALSE(LeEmitente(t.ctx()));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
    EXPECT_EQ(t.g().EmitenteCNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(t.g().EmitenteRazaoSocial, QStringLiteral("MERCADO LOCAL LTDA"));
    EXPECT_EQ(t.g().EmitenteCodigoUF, QStringLiteral("35"));
    EXPECT_EQ(t.g().EmitenteCodigoMunicipio, QStringLiteral("3509502"));
    EXPECT_EQ(t.g().EmitenteIE, QStringLiteral("123456789"));
    EXPECT_EQ(t.g().CodigoRegimeTributario, 1);
    EXPECT_EQ(linhaLocal(t.local()), antes);
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, EmitenteIsolado, ::testing::Values("NFC-e", "BEMATECH", "DARUMA"));

TEST(Emitente, UmaLinhaNoServidorCarregaEGuardaACopia) {
    LUMIVO_EXIGE_SERVIDOR();
    Terminal t(Servidor::Respondendo, true);
    const QString rs60 = QString(60, QLatin1Char('R'));
    empresaNoServidor(t.servidor(), rs60);
    executa(t.local(), QStringLiteral("UPDATE Tb_Usuario SET FAX = '4130001111'"));
    EstadoGlobal& g = t.g();
    g.EmitenteFax = QStringLiteral("antigo");

    EXPECT_FALSE(LeEmitente(t.ctx()));

    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(g.EmitenteCNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(g.EmitenteRazaoSocial, rs60); // all 60 in memory
    EXPECT_EQ(g.EmitenteNumero, QStringLiteral("120"));
    EXPECT_EQ(g.EmitenteUF, QStringLiteral("PR"));
    EXPECT_EQ(g.EmitenteCodigoMunicipio, QStringLiteral("4106902"));
    EXPECT_EQ(g.EmitenteEmailResponsavel, QStringLiteral("nfce@boavista.com.br"));
    EXPECT_EQ(g.EmitenteFax, QString()); // an empty server text empties the value...
    EXPECT_EQ(g.EmitenteRegimeTributario, QStringLiteral("Simples Nacional"));
    EXPECT_EQ(g.CodigoRegimeTributario, 1);
    EXPECT_EQ(g.ControleAcesso, 1);
    EXPECT_EQ(g.VendedorObrigatorio, 1);
    // ...but not the local column; the name is cut to 50 there; one row, the access setting kept.
    EXPECT_EQ(linhaLocal(t.local()), QStringLiteral("12345678000195|") + rs60.left(50) +
                                         QStringLiteral("|120|PR|Simples Nacional|4130001111|1|1"));

    // bVendedor_Cupom Null turns an earlier 1 into 0; ConAcesso Null keeps the earlier value.
    executa(t.servidor(), QStringLiteral("UPDATE Tb_Usuario SET bVendedor_Cupom = NULL, ConAcesso = NULL, "
                                         "Regime_Tributario = NULL"));
    EXPECT_FALSE(LeEmitente(t.ctx()));
    EXPECT_EQ(g.VendedorObrigatorio, 0);
    EXPECT_EQ(g.ControleAcesso, 1);
    EXPECT_EQ(g.CodigoRegimeTributario, 1);
}

TEST(Emitente, SemExatamenteUmaLinhaMostraACaixa) {
    LUMIVO_EXIGE_SERVIDOR();
    for (int linhas : {0, 2}) {
        Terminal t(Servidor::Respondendo, true);
        for (int i = 0; i < linhas; ++i)
            empresaNoServidor(t.servidor());
        executa(t.local(), QStringLiteral("DELETE FROM Tb_Usuario"));
        t.g().EmitenteCNPJ = QStringLiteral("55444333000122");

        EXPECT_FALSE(LeEmitente(t.ctx())) << linhas;

        ASSERT_EQ(t.a.msg.caixas.size(), 1) << linhas;
        const Caixa& cx = t.a.msg.caixas.first();
        EXPECT_EQ(cx.texto, QString::fromUtf8("Usuário do Sistema não Cadastrado!\nFavor cadastra-ló no Concentrador"));
        EXPECT_EQ(cx.titulo, t.g().TituloSistema);
        EXPECT_EQ(cx.icone, Icone::Critico);
        EXPECT_EQ(cx.botoes, Botoes::Ok);
        EXPECT_EQ(t.g().EmitenteRazaoSocial, QString());
        // The local copy is refreshed from the values held: one new row.
        EXPECT_EQ(linhaLocal(t.local()), QStringLiteral("55444333000122|NULL|NULL|NULL|NULL|NULL|NULL|1"));
    }
}

TEST(Emitente, ServidorAusenteUsaACopiaEMantemOControleDeAcesso) {
    LUMIVO_EXIGE_SERVIDOR();
    Terminal t(Servidor::Respondendo, true);
    empresaNoServidor(t.servidor());
    ASSERT_FALSE(LeEmitente(t.ctx()));
    ASSERT_EQ(t.g().ControleAcesso, 1);
    const QString copia = linhaLocal(t.local());

    // Next start: a fresh shared state and the server's database gone.
    EstadoGlobal novo;
    novo.TituloSistema = t.g().TituloSistema;
    novo.ModoRede = true;
    novo.IPServidor = QStringLiteral("127.0.0.1");
    novo.ServidorBD = t.g().ServidorBD;
    novo.ServidorBD.porta = portaFechada();
    t.a.g = novo;
    t.a.form2.Ado_ParametrosRede.apontar(FonteDados::doServidor(t.g().ServidorBD));

    EXPECT_FALSE(LeEmitente(t.ctx()));
    EXPECT_EQ(t.a.msg.textos(), QStringList{SemServidor});
    EXPECT_EQ(t.g().ControleAcesso, 1);
    EXPECT_EQ(t.g().EmitenteCNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(t.g().CodigoRegimeTributario, 1);
    EXPECT_EQ(linhaLocal(t.local()), copia);

    // A stand-alone start keeps access control on as well.
    t.a.g = EstadoGlobal{};
    EXPECT_FALSE(LeEmitente(t.ctx()));
    EXPECT_EQ(t.g().ControleAcesso, 1);
}

TEST(Emitente, PingSemRespostaSoMostraACaixa) {
    Terminal t(Servidor::Silencioso, true);
    SondaFixa sonda(Mod_ICMP::IP_REQ_TIMED_OUT);
    EXPECT_FALSE(LeEmitente(t.ctx(), sonda));
    EXPECT_EQ(t.a.msg.textos(), QStringList{SemServidor});
    EXPECT_EQ(t.a.msg.caixas.first().titulo, t.g().TituloSistema);
}

TEST(Emitente, AcessoForaDaFaixaEhFalhaSemGravar) {
    LUMIVO_EXIGE_SERVIDOR();
    Terminal t(Servidor::Respondendo, true);
    empresaNoServidor(t.servidor());
    executa(t.servidor(), QStringLiteral("UPDATE Tb_Usuario SET ConAcesso = 300"));
    executa(t.local(), QStringLiteral("UPDATE Tb_Usuario SET ConAcesso = 1"));
    const QString antes = linhaLocal(t.local());
    const auto falha = LeEmitente(t.ctx());
    ASSERT_TRUE(falha);
    EXPECT_EQ(falha->numero, ErroEstouro);
    EXPECT_EQ(t.g().EmitenteCNPJ, QStringLiteral("12345678000195")); // read before the failure
    EXPECT_EQ(t.g().ControleAcesso, 1); // what the last good read left stays on
    EXPECT_EQ(linhaLocal(t.local()), antes);
}
