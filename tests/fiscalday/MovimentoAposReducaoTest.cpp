// The Movimento por ECF file after a real ReducaoZ on each library stand-in: the capture uploads
// the day, the registered writer reads it back from the server and signs the file; a server that
// goes silent in network mode leaves no file and says so. A terminal with no server at all writes
// the file from its local rows, which stay its only copy.

#include "base/ConectaBancos.h"
#include "device/Comandos_Impressora.h"
#include "device/ImpressoraBiblioteca.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "fiscalmenu/LeiauteRTeste.h"
#include "fiscalmenu/MovimentoECF.h"
#include "salerecord/ReplicacaoTeste.h"

namespace lumivo::teste {
namespace {

class MovimentoAposReducao : public ImpressoraBiblioteca {
protected:
    explicit MovimentoAposReducao(bool servidor = true) : ImpressoraBiblioteca(true), comServidor(servidor) {}
    void SetUp() override {
        if (comServidor)
            LUMIVO_EXIGE_SERVIDOR();
        LUMIVO_EXIGE_OPENSSL();
        ImpressoraBiblioteca::SetUp();
        if (comServidor) {
            srv = std::make_unique<BancoServidor>();
            ASSERT_TRUE(srv->ok()) << srv->erro().toStdString();
        }
        apontaCursoresVenda(a);
        a.form2.BD_Est.apontar(a.pasta.local());
        EstadoGlobal& g = a.g;
        if (srv)
            g.ServidorBD = srv->config();
        g.ModoRede = comServidor;
        g.ModeloECF = QStringLiteral(" MP-4000 TH FI ");
        g.MFAdicional = QStringLiteral("A ");
        g.NumeroUsuarioECF = QStringLiteral(" 3 ");
        g.TipoAliquota[0] = QStringLiteral("T");
        g.TipoAliquota[1] = QStringLiteral("S");
        g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
        g.CodigoNacionalECF = QStringLiteral("BE0601");
        g.ChavePublicaEAD = ead::chave().modulo;
        ASSERT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), ead::chave().expoente));
        g.MD5Programa = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        g.DesenvolvedorCNPJ = QStringLiteral("99888777000166");
        g.VersaoPAF = QStringLiteral("2026");
        configurar(QStringLiteral("2026-12-16T10:00:00"),
                   QStringLiteral("[Aliquotas]\nAliquota1=T1800\nAliquota2=S0500\n"));
        executaSql(a.pasta.banco(),
                   QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Marca, Modelo, Serie_IF, CX, Versao, DataSB, HoraSB, "
                                  "MF_Adicional) VALUES ('BE0601', 'BEMATECH', 'MP-4000 TH FI', 'SERIE0000000000001', "
                                  "'001', '01.00.01', '10/05/2010', '14:30:00', 'A')"));
        // The company: the server's master row, or the local file's one row.
        if (srv)
            executaSql(srv->banco(), QStringLiteral("INSERT INTO Tb_Usuario (CNPJ, IE) VALUES ('11222333000181', '123456789')"));
        else
            executaSql(a.pasta.banco(), QStringLiteral("UPDATE Tb_Usuario SET CNPJ = '11222333000181', IE = '123456789'"));
        executaSql(a.pasta.banco(),
                   QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, CX, COO_INI, GT_Inicial) "
                                  "VALUES ('000001', 'SERIE0000000000001', '2026-12-16', '0001', '000001', 0)"));
        PAF::definirGeradorMovimentoECF(PAF::GeraMovimentoECFDiario);
    }
    void TearDown() override { PAF::definirGeradorMovimentoECF({}); }

    // A receipt of 10,00 at 18 %, 6,00 substituted and a cancelled 1,50, less 2,00; one service of
    // 4,00 with 0,30 added. Prices in thousandths of a real.
    void dia(const char* nome) {
        using namespace ecfvirtual;
        auto m = memoria(nome);
        auto item = [&](const char* desc, const char* aliquota, qint64 qtd, qint64 preco) {
            ASSERT_EQ(m->venderItem(QStringLiteral("1"), QLatin1String(desc), QLatin1String(aliquota), qtd, preco, 0,
                                    QStringLiteral("UN")),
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
        item("REFRI", "FF", 1000, 6000);
        item("PAO", "01", 1000, 1500);
        ASSERT_EQ(m->cancelarItemAnterior(), Erro::Nenhum);
        fecha(AjusteSubtotal{false, false, 200});
        ASSERT_EQ(m->abrirCupom({}, {}, {}), Erro::Nenhum);
        item("SERVICO", "02", 1000, 4000);
        fecha(AjusteSubtotal{true, false, 30});
    }

    QString caminho() const { return a.pasta.arquivo(QStringLiteral("BE0601E000000000000116122026.TXT")); }

    void conferir() {
        const QByteArray arquivo = ead::lerArquivo(caminho());
        ASSERT_FALSE(arquivo.isEmpty()) << a.status.historico.join(" | ").toStdString() << "\n"
                                        << a.msg.textos().join(" | ").toStdString();
        // The file's box, then the Z's own confirmation.
        EXPECT_EQ(a.msg.textos(),
                  (QStringList{QStringLiteral("Registro Gerado com Sucesso!  \r\n") + QDir::toNativeSeparators(caminho()),
                               QStringLiteral("Redução Z emitida.\nDia fiscal gravado (Tb_Z).\nO dia fiscal está "
                                              "encerrado: novas vendas somente no próximo dia.")}));
        EXPECT_EQ(leiauteR::conferirLeiaute(arquivo), "");
        EXPECT_EQ(ead::conferirAssinatura(arquivo, ead::chave()), "");
        EXPECT_EQ(arquivo.count("\r\nR02"), 1);
        // The reduction's totals, read back from the server's copy the upload made (or the local rows).
        QStringList codigos;
        for (const QByteArray& l : arquivo.split('\n'))
            if (l.startsWith("R03"))
                codigos << QString::fromLatin1(l.mid(52, 7)).trimmed() + u'=' +
                               QString::number(l.mid(59, 13).toLongLong());
        EXPECT_EQ(codigos.join(u' ').toStdString(),
                  "01T1800=1000 02S0500=400 I1=0 IS1=0 N1=0 NS1=0 F1=600 FS1=0 Can-T=150 DT=200 DS=0 AT=0 AS=30 "
                  "Can-S=0 OPNF=0");
        // Uploaded days leave the local file; without a server the closed day stays there.
        EXPECT_EQ(valorSql(a.pasta.banco(), QStringLiteral("SELECT COUNT(*) FROM Tb_Z WHERE COO_Fin IS NOT NULL")).toInt(),
                  srv ? 0 : 1);
    }

    const bool comServidor;
    std::unique_ptr<BancoServidor> srv;
};

class MovimentoAposReducaoSemServidor : public MovimentoAposReducao {
protected:
    MovimentoAposReducaoSemServidor() : MovimentoAposReducao(false) {}
};

TEST_F(MovimentoAposReducao, Bematech) {
    dia("BemaFI32");
    usarBematech();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    conferir();
}

TEST_F(MovimentoAposReducao, Daruma) {
    dia("Daruma32");
    usarDaruma();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    conferir();
}

TEST_F(MovimentoAposReducaoSemServidor, Bematech) {
    dia("BemaFI32");
    usarBematech();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    conferir();
}

TEST_F(MovimentoAposReducaoSemServidor, Daruma) {
    dia("Daruma32");
    usarDaruma();
    ASSERT_EQ(Comandos_Impressora::ReducaoZ(a.ctx), "OK");
    conferir();
}

} // namespace
} // namespace lumivo::teste
