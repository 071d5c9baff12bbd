// The defaults of the shared state: footer lines, the title's year, the receipt reset.
#include "base/Instalacao.h"
#include "base/Variaveis_Globais.h"
#include "support/Fixtures.h"

using namespace lumivo;

namespace {

TEST(InicializaVariaveis, RodapesDe42Colunas) {
    // The footer widths add up to 42 around each word: 16 + 8 + 18, 18 + 4 + 20 and 15 + 11 + 16.
    // The fourth line holds blanks only, yet must keep the full width.
    EstadoGlobal g;
    Variaveis_Globais::InicializaVariaveis(g, QDate(2026, 6, 1), QStringLiteral("/dados"), InstalacaoConfig{});
    for (const QString* r : {&g.RodapeCupom1, &g.RodapeCupom2, &g.RodapeCupom3, &g.RodapeCupom4})
        EXPECT_EQ(r->size(), 42) << '"' << r->toStdString() << '"';
    EXPECT_EQ(g.RodapeCupom1, QString(16, QLatin1Char(' ')) + QStringLiteral("OBRIGADO") + QString(18, QLatin1Char(' ')));
    EXPECT_EQ(g.RodapeCupom2, QString(18, QLatin1Char(' ')) + QStringLiteral("PELA") + QString(20, QLatin1Char(' ')));
    EXPECT_EQ(g.RodapeCupom3, QString(15, QLatin1Char(' ')) + QStringLiteral("PREFERENCIA") + QString(16, QLatin1Char(' ')));
    EXPECT_TRUE(g.RodapeCupom4.trimmed().isEmpty());
    EXPECT_EQ(g.PathDados, QStringLiteral("/dados"));
    EXPECT_EQ(g.SimboloMoeda, QStringLiteral("R$"));
    EXPECT_EQ(g.CasasDecimais, 2);
    EXPECT_EQ(g.CodigoFinalizadora, QStringLiteral("00"));
    EXPECT_TRUE(g.TotalizaNaFinalizadora);
    EXPECT_EQ(g.DesenvolvedorIM, QStringLiteral("00000000000000"));
    EXPECT_EQ(g.TeclaF5, 116);
    EXPECT_EQ(g.TeclaEspaco, 32);
    EXPECT_EQ(g.TeclaLetraF, 70);
}

TEST(InicializaVariaveis, TituloSegueOAnoDoPassoDeConexao) {
    EstadoGlobal g;
    InstalacaoConfig inst;
    inst.DesenvolvedorCNPJ = QStringLiteral("11222333000181");
    // The year in the title and in VersaoPAF comes from the date passed in, so the last day of
    // 2026 still gives 2026 whatever the computer's clock says.
    Variaveis_Globais::InicializaVariaveis(g, QDate(2026, 12, 31), QStringLiteral("/d"), inst);
    EXPECT_EQ(g.TituloSistema, QStringLiteral("Lumivo NFC-e 2026"));
    EXPECT_EQ(g.VersaoPAF, QStringLiteral("2026"));
    EXPECT_EQ(g.DesenvolvedorCNPJ, QStringLiteral("11222333000181"));

    // A connect step after midnight resets the running receipt and takes the new year.
    g.SubTotalCupom = Dinheiro::centavos(1250);
    // The same state object is dirtied and initialised again, because a fresh one could not show
    // that old values are cleared.
    g.QuantidadeItens = 3;
    g.ECFInicializado = 1;
    g.ClienteCupom[0] = QStringLiteral("CPF 123");
    g.RodapeCupom1 = QStringLiteral("lido do servidor");
    Variaveis_Globais::InicializaVariaveis(g, QDate(2027, 1, 1), QStringLiteral("/d"), inst);
    EXPECT_EQ(g.TituloSistema, QStringLiteral("Lumivo NFC-e 2027"));
    EXPECT_EQ(g.VersaoPAF, QStringLiteral("2027"));
    EXPECT_TRUE(g.SubTotalCupom.zero());
    EXPECT_EQ(g.QuantidadeItens, 0);
    EXPECT_EQ(g.ECFInicializado, 0);
    EXPECT_TRUE(g.ClienteCupom[0].isEmpty());
    // A footer loaded from the server is overwritten by the default too, so a caller has to load
    // it after this call, on every connect step.
    EXPECT_EQ(g.RodapeCupom1.trimmed(), QStringLiteral("OBRIGADO"));
}

} // namespace
