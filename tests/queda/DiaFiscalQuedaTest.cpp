// A Z reduction whose day upload fails on the second test server (stopped before the Z, or
// dying in the middle of the upload): the status line never ends on success, the Movimento por
// ECF writer does not run on a server copy without the day, and the next start of day uploads
// it once, in stand-alone mode too. The tests hold the CTest resource lock "servidor_queda".

#include "base/ConectaBancos.h"
#include "device/Comandos_Impressora.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "fiscalday/Inicio_Dia.h"
#include "fiscalops/OperacoesFiscais.h"
#include "salerecord/ReplicacaoTeste.h"

#include "ImpressoraServidorQueda.h"

namespace lumivo::teste {
namespace {

class QuedaDiaFiscal : public ImpressoraServidorQueda, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ImpressoraServidorQueda::SetUp();
        if (!preparado())
            return;
        PAF::definirGeradorMovimentoECF([this](Contexto&) { ++movimentos; });
    }
    void TearDown() override {
        PAF::defineGanchoEnvioDia({});
        ImpressoraServidorQueda::TearDown();
    }
    int conta(const QSqlDatabase& db, const char* sql) const { return valorSql(db, QLatin1String(sql)).toInt(); }
};

// "antes": the server is down before the Z; otherwise the stage of the upload where it dies.
TEST_P(QuedaDiaFiscal, FailedUploadIsNotShownAsDoneAndGoesAtTheNextStart) {
    const QString onde = QString::fromLatin1(GetParam());
    usarBematech();
    ASSERT_EQ(Comandos_Impressora::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    ASSERT_NO_FATAL_FAILURE(vendeCupomBematech());

    if (onde == QLatin1String("antes"))
        para();
    else
        PAF::defineGanchoEnvioDia([&](const QString& etapa) {
            if (etapa == onde && !parado)
                para();
        });
    a.status.historico.clear();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK") << "the printer took the Z";
    PAF::defineGanchoEnvioDia({});
    const QString falha = QStringLiteral("Servidor não atualizado! Redução Z pendente.");
    EXPECT_EQ(a.status.historico.last(), falha) << a.status.historico.join(" | ").toStdString();
    for (const char* nunca : {"Pode Sair do Programa... Obrigado!", "OK", "Caixa Fechado"})
        EXPECT_FALSE(a.status.historico.contains(QLatin1String(nunca))) << nunca;
    EXPECT_EQ(movimentos, 0) << "no file from a server copy without the day";
    // The captured day stays here, closed and not sent.
    EXPECT_EQ(conta(a.pasta.banco(), "SELECT COUNT(*) FROM Tb_Z WHERE COO_Fin IS NOT NULL AND Movimento = 0"), 1);
    EXPECT_GT(conta(a.pasta.banco(), "SELECT COUNT(*) FROM Tb_60A"), 0);

    // The next start, on a stand-alone terminal, sends it once.
    volta();
    a.g.ModoRede = false;
    a.status.historico.clear();
    Sintegra::Inicio_Dia(a.ctx);
    EXPECT_EQ(a.status.historico.last(), "OK") << a.status.historico.join(" | ").toStdString();
    EXPECT_EQ(conta(servidor->banco(), "SELECT COUNT(*) FROM Tb_Z"), 1);
    EXPECT_EQ(conta(a.pasta.banco(), "SELECT COUNT(*) FROM Tb_Z WHERE COO_Fin IS NOT NULL"), 0);
    const int linhas60A = conta(servidor->banco(), "SELECT COUNT(*) FROM Tb_60A");
    EXPECT_GT(linhas60A, 0);
    Sintegra::Inicio_Dia(a.ctx);
    EXPECT_EQ(conta(servidor->banco(), "SELECT COUNT(*) FROM Tb_Z"), 1);
    EXPECT_EQ(conta(servidor->banco(), "SELECT COUNT(*) FROM Tb_60A"), linhas60A);
}

INSTANTIATE_TEST_SUITE_P(Etapas, QuedaDiaFiscal, ::testing::Values("antes", "tabela:Tb_60A", "confirma-servidor"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             QString n = QString::fromLatin1(p.param);
                             n.remove(QLatin1Char(':')).remove(QLatin1Char('-')).remove(QLatin1Char('_'));
                             return n.toStdString();
                         });

} // namespace
} // namespace lumivo::teste
