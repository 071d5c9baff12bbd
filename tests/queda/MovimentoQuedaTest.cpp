// The Movimento por ECF file after a Z whose upload went through, with the second test server
// stopped between the upload and the file: in network mode no file, an earlier one kept, and the
// status line and the log say why. Holds the CTest resource lock "servidor_queda".

#include "base/ConectaBancos.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "fiscalmenu/MovimentoECF.h"
#include "fiscalops/OperacoesFiscais.h"
#include "salerecord/ReplicacaoTeste.h"

#include "ImpressoraServidorQueda.h"

namespace lumivo::teste {
namespace {

class QuedaMovimento : public ImpressoraServidorQueda {
protected:
    void SetUp() override {
        ImpressoraServidorQueda::SetUp();
        if (!preparado())
            return;
        a.g.ServidorBD.timeoutSegundos = 1;
        a.g.ModoRede = true;
        a.g.CodigoNacionalECF = QStringLiteral("BE0601");
        executaSql(a.pasta.banco(),
                   QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Marca, Modelo, Serie_IF, CX) VALUES ('BE0601', "
                                  "'BEMATECH', 'MP-4000 TH FI', 'SERIE0000000000001', '001')"));
        // The server stops once the day is there, before the file reads it.
        PAF::definirGeradorMovimentoECF([this](Contexto& ctx) {
            ++movimentos;
            para();
            PAF::GeraMovimentoECFDiario(ctx);
        });
    }
};

TEST_F(QuedaMovimento, ServidorParadoDepoisDoEnvioNaoDeixaArquivo) {
    usarBematech();
    ASSERT_EQ(Comandos_Impressora::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    ASSERT_NO_FATAL_FAILURE(vendeCupomBematech());
    const QString caminho = a.pasta.arquivo(QStringLiteral("BE0601E000000000000116122026.TXT"));
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    a.status.historico.clear();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    EXPECT_EQ(movimentos, 1);
    EXPECT_FALSE(a.status.historico.filter(QStringLiteral("Servidor não respondeu")).isEmpty())
        << a.status.historico.join(" | ").toStdString();
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "anterior");
    EXPECT_EQ(QDir(a.pasta.caminho()).entryList({QStringLiteral("*.TXT*"), QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(caminho).fileName()});
    QFile log(Funcoes_Genericas::arquivoLog(a.pasta.caminho(), a.relogio.hoje()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(log.readAll()).contains(QStringLiteral("Servidor não respondeu")));
    // No box about the server: only the Z's own confirmation (the day is recorded here and goes
    // up with the next upload).
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Redução Z emitida.\nDia fiscal gravado (Tb_Z).\nO dia fiscal está "
                                                         "encerrado: novas vendas somente no próximo dia.")});
    // The day end went on.
    EXPECT_TRUE(a.status.historico.contains(QStringLiteral("Pode Sair do Programa... Obrigado!")));
}

} // namespace
} // namespace lumivo::teste
