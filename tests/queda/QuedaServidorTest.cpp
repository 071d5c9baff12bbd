// The server going away and coming back, on a second throw-away PostgreSQL server that these
// tests stop (pg_ctl stop -m immediate) and start: sales made while it was down all reach it
// once it is back, and a copy cut by the server dying between its statements is finished by
// the next run with every receipt once and its stock moved once. The tests hold the CTest
// resource lock "servidor_queda".
#include "salerecord/ReplicacaoTeste.h"

using namespace lumivo;
using namespace lumivo::teste;

namespace {

class QuedaServidor : public ::testing::Test, protected ServidorQuedaTeste {
protected:
    void SetUp() override {
        abre();
        if (IsSkipped() || HasFatalFailure())
            return;
        t.emplace(servidor->config());
        estoqueInicial(srv(), 1, QStringLiteral("50"));
    }
    void TearDown() override {
        if (parado)
            volta();
        t.reset();
        servidor.reset();
    }
    QSqlDatabase srv() const { return servidor->banco(); }

    void vendas(int n) {
        for (int k = 1; k <= n; ++k) {
            CupomTeste c;
            c.ccf = k;
            c.coo = QString::number(k);
            c.itens = {ItemTeste{1, QStringLiteral("1.5")}, ItemTeste{1, QStringLiteral("2")}};
            gravaCupomLocal(t->local(), c);
        }
    }
    void confereUmaVezCada(int n) {
        const auto cupons = linhasVenda(srv(), QStringLiteral("SELECT COO FROM Tb_Cupom ORDER BY Cod_Cupom"));
        ASSERT_EQ(cupons.size(), n);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(cupons[k]["COO"].toString(), QString::number(k + 1)) << "in order";
        EXPECT_EQ(contaLinhas(srv(), QStringLiteral("Tb_ItemXCupom")), 2 * n);
        EXPECT_EQ(contaLinhas(srv(), QStringLiteral("Tb_FinalizadoraXCupom")), n);
        EXPECT_EQ(estoqueServidor(srv(), 1), 50000 - 3500 * n);
        for (const char* tabela : {"Tb_Cupom", "Tb_ItemXCupom", "Tb_FinalizadoraXCupom", "Movimento"})
            EXPECT_EQ(contaLinhas(t->local(), QString::fromLatin1(tabela)), 0) << tabela;
    }

    std::optional<TerminalReplicacao> t;
};

TEST_F(QuedaServidor, VendasFeitasComOServidorParadoVaoTodasQuandoEleVolta) {
    para();
    vendas(3);
    t->copia();
    EXPECT_EQ(contaLinhas(t->local(), QStringLiteral("Tb_Cupom")), 3);
    EXPECT_EQ(contaLinhas(t->local(), QStringLiteral("Movimento")), 1);
    EXPECT_TRUE(t->log().contains(QStringLiteral("servidor não conectado"))) << t->log().toStdString();
    volta();
    t->copia();
    confereUmaVezCada(3);
}

class ServidorCaiNaCopia : public QuedaServidor, public ::testing::WithParamInterface<const char*> {};

TEST_P(ServidorCaiNaCopia, AProximaCopiaTerminaComCadaCupomUmaVez) {
    vendas(3);
    const QString onde = QString::fromLatin1(GetParam());
    int vistas = 0;
    Sintegra::defineGanchoReplicacao([&](const QString& etapa) {
        if (etapa == onde && ++vistas == 2)
            para();
    });
    t->copia();
    Sintegra::defineGanchoReplicacao({});
    EXPECT_TRUE(t->log().contains(QStringLiteral("não concluída"))) << t->log().toStdString();
    EXPECT_GE(contaLinhas(t->local(), QStringLiteral("Tb_Cupom")), 1);
    volta();
    t->copia();
    confereUmaVezCada(3);
}

INSTANTIATE_TEST_SUITE_P(Etapas, ServidorCaiNaCopia,
                         ::testing::Values("item", "estoque", "confirma-servidor", "servidor-confirmado"), nomeEtapa);

} // namespace
