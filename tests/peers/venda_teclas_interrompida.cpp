// Sells whole receipts from the sale screen's keys until it is killed, for the kill test of the
// sale road:
//   venda_teclas_interrompida BEMATECH|NFC-e <data folder> <printer library folder>
//                             [<host> <port> <user> <database>]
// Each item's code is typed into the code box and entered; F1 opens the payment, 50,00 is typed
// like a calculator and entered, the change window is closed with Enter. It prints
// "ITEM <CCF> <item number>" for each item on screen, "PAGO <CCF>" when the payment was taken
// and "FECHADO <CCF>" when the change window closed; "CAIXA <text>" for any box, in order. With a server it
// works in network mode and the close copies the sale there.
// It starts as the console does: a receipt an earlier run left in progress (on the printer, or in
// the local file on NFC-e) is put back on the screen, "RECUPERANDO", then "TELA <CCF> <item
// number>" for each item it shows and "RETOMADO <CCF>"; one that cannot be put back is cancelled,
// "RECUPERADO <answer>". On the printer "IMPRESSORA <CCF> <item number>" follows for each live item
// of the receipt the printer then holds open. "PRONTO" once the start is over; a resumed receipt
// is filled up to its four items and closed.
#include "Persistencia.h"
#include "TerminalPar.h"
#include "base/Banco.h"
#include "base/Instalacao.h"
#include "base/Mod_ICMP.h"
#include "base/ParametrosBD.h"
#include "base/Variaveis_Globais.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/RotinasVenda.h"
#include "nfce/CancelaVendaNFCe.h"
#include "sale/FechaCupom.h"
#include "sale/Finalizadora.h"
#include "sale/ItemVenda.h"
#include "sale/RecuperaNFCe.h"
#include "sale/TeclasVenda.h"
#include "sale/VendaItem.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <cstdio>
#include <memory>

using namespace lumivo;

namespace {

// A box would have stopped the cashier: told on both outputs, so the test sees where it came.
class MensagensVenda : public MensagensErro {
public:
    Resposta mostrar(const Caixa& c) override {
        std::fprintf(stdout, "CAIXA %s\n", QString(c.texto).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).toUtf8().constData());
        std::fflush(stdout);
        return MensagensErro::mostrar(c);
    }
};

void linha(const char* evento, qint64 ccf, int item = -1) {
    if (item < 0)
        std::fprintf(stdout, "%s %lld\n", evento, ccf);
    else
        std::fprintf(stdout, "%s %lld %d\n", evento, ccf, item);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 4 && a.size() != 8) {
        std::fprintf(stderr,
                     "uso: venda_teclas_interrompida BEMATECH|NFC-e <pasta de dados> <pasta da biblioteca> "
                     "[<host> <porta> <usuario> <banco>]\n");
        return 2;
    }
    TerminalPar t(a[2]);
    EstadoGlobal& g = t.g;
    Contexto& ctx = t.ctx;
    MensagensVenda mensagens;
    ctx.msg = &mensagens;

    const FonteDados local = FonteDados::local(a[2]);
    for (Cursor* c : {&t.form2.Ado_Parametros, &t.form2.BD, &t.form2.BD_Geral, &t.form2.BD_Geral1,
                      &t.form2.Ado_Totais, &t.form2.Ado_NFCe, &t.vendaItem.Ado_Cupom, &t.vendaItem.Ado_Item})
        c->apontar(local);

    Variaveis_Globais::InicializaVariaveis(g, t.relogio.hoje(), a[2], InstalacaoConfig());
    g.TecnologiaECF = a[1];
    g.TituloSistema = QStringLiteral("Lumivo");
    g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    g.NumeroCaixaECF = QStringLiteral("0005");
    g.UnidadeProduto = QStringLiteral("UN");
    g.SimboloMoeda = QStringLiteral("R$");
    if (!Funcoes_Genericas::LeAliquota(g, 1, QStringLiteral("T18,00")))
        return 2;
    g.FormasPagamento[0] = QStringLiteral("Dinheiro");
    g.VendaLiberada = 1;
    SondaResponde sonda;
    if (a.size() == 8) {
        g.ModoRede = true;
        g.IPServidor = QStringLiteral("127.0.0.1");
        g.ServidorBD.host = a[4];
        g.ServidorBD.porta = a[5].toInt();
        g.ServidorBD.usuario = a[6];
        g.ServidorBD.banco = a[7];
        g.ServidorBD.modoSsl = QStringLiteral("disable");
        g.ServidorBD.senha = qEnvironmentVariable("LUMIVO_PG_PASSWORD");
    }

    std::unique_ptr<BibliotecaBematech> bema;
    if (g.TecnologiaECF == QLatin1String("BEMATECH")) {
        bema = std::make_unique<BibliotecaBematech>(a[3], a[3] + QStringLiteral("/C"));
        t.driver.bematech = bema.get();
        (void)Comandos_Impressora::DataHoraImpressora(ctx);
    } else {
        g.DataECF = t.relogio.hoje().toString(QStringLiteral("dd/MM/yyyy"));
    }

    RotinasVenda rotinas = RotinasVenda::padrao();
    rotinas.Sincroniza_Rede = [&sonda](Contexto& c) { Sintegra::Sincroniza_Rede(c, sonda); };
    rotinas.Cancela_Venda_NFCe = [&sonda](Contexto& c) {
        return Funcoes_NFCe::Cancela_Venda_NFCe(c, [&sonda](Contexto& x) { Sintegra::Sincroniza_Rede(x, sonda); });
    };
    rotinas.AcumulaFinalizadoras = [](Contexto&) {};
    rotinas.ImprimeCupomAdicional = [](Contexto&) {};
    // The note is authorised at once: its key (numbered by the receipt counter) and protocol on
    // its row.
    rotinas.Emite_NFCe = [&local](Contexto& c, qint16&) {
        const qint64 numero = static_cast<qint64>(c.g->ContadorCCF);
        c.g->NumeroNFCe = static_cast<double>(numero);
        QSqlQuery q(Banco::conexao(local));
        q.prepare(QStringLiteral("UPDATE Tb_Cupom SET Chave_NFCe = ?, Protocolo = '135260000000001', "
                                 "Ocorrencia = 'Autorizado o uso da NF-e' WHERE Cod_Cupom = ?"));
        q.addBindValue(QString(QStringLiteral("3526121234567800019565001%1").arg(numero, 9, 10, QChar(u'0')) +
                               QStringLiteral("1000000010")));
        q.addBindValue(c.g->CodigoCupom);
        return q.exec() ? Funcoes_NFCe::EmissaoNFCe::Autorizada : Funcoes_NFCe::EmissaoNFCe::NaoEmitida;
    };

    VendaItem tela(ctx);
    ItemVenda item(ctx, tela);
    TeclasVenda teclas(ctx, tela);
    item.pausaEstoqueMs = 0;
    tela.IniciaCupomTela();
    tela.LimpaTela();
    Funcoes_Genericas::RegistraTelaRecuperacao(ctx, &tela);
    int retomados = 0;
    // As the start: the screen is still hidden, so on NFC-e the receipt state reads the local file.
    if (Comandos_Impressora::StatusCupom(ctx).toInt() == 2) {
        std::fprintf(stdout, "RECUPERANDO\n");
        std::fflush(stdout);
        g.SubTotalECF = 0;
        (void)Comandos_Impressora::SubTotal(ctx);
        g.SubTotalCupom = Dinheiro::deReais(g.SubTotalECF).value_or(Dinheiro());
        if (Funcoes_Genericas::RecuperaNFCe(ctx)) {
            const qint64 retomado = static_cast<qint64>(g.ContadorCCF);
            for (const LinhaCupom& l : tela.lstCupom()) {
                if (l.dado != 0) {
                    linha("TELA", retomado, l.texto.left(3).toInt());
                    ++retomados;
                }
            }
            linha("RETOMADO", retomado);
        } else {
            ctx.msg->erro(QStringLiteral("Erro ao Recuperar NFC-e!\r\nA mesma será Excluída!"), g.TituloSistema);
            const QString r = Comandos_Impressora::CancelaCupomAtual(ctx, rotinas);
            std::fprintf(stdout, "RECUPERADO %s\n", r.toUtf8().constData());
            std::fflush(stdout);
            tela.IniciaCupomTela();
            tela.LimpaTela();
        }
    }
    // What the printer holds open now, read from its memory.
    if (bema) {
        if (const auto m = ecfvirtual::lerMemoria(QDir(a[3]).filePath(QStringLiteral("BemaFI32.mem")));
            m && m->cupom.estado != ecfvirtual::EstadoCupom::Fechado) {
            for (const ecfvirtual::Item& i : m->cupom.itens)
                if (!i.cancelado)
                    linha("IMPRESSORA", m->cupom.ccf, i.numero);
        }
    }
    std::fprintf(stdout, "PRONTO\n");
    std::fflush(stdout);
    // The sale screen is on show: the NFC-e receipt is open while its subtotal is.
    t.driver.vendaVisivel = [] { return true; };
    t.driver.subTotalVenda = [&tela] { return tela.texto(QStringLiteral("txtSubTotal")); };
    if (!t.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO"))) {
        std::fprintf(stderr, "RECUSADO lista de produtos\n");
        return 1;
    }

    qint64 ccf = static_cast<qint64>(g.ContadorCCF); // the resumed receipt's, when one was

    teclas.rotinas.Enter = [&item] { (void)item.TeclaEnter(); };
    teclas.rotinas.FechaCupom = [&rotinas](Contexto& c) {
        return Comandos_Impressora::FechaCupom(c, false, rotinas);
    };
    teclas.rotinas.AbreGaveta = [](Contexto& c) { return Comandos_Impressora::AbreGaveta(c); };
    teclas.janelas.frmFinalizadora = [&](FinalizadoraLogica& f) {
        f.txtValor_KeyUp(); // the payment key comes up in the dialog
        for (QChar c : QStringLiteral("5000")) {
            if (FinalizadoraLogica::txtValor_KeyPress(c))
                f.txtValor_Mudou((f.valorSelecionado() ? QString() : f.txtValor()) + c);
            f.txtValor_KeyUp();
        }
        (void)f.Form_KeyDown(CodigosTecla::Enter);
        if (g.PagamentosCupom.isEmpty())
            return;
        linha("PAGO", ccf);
    };
    teclas.janelas.frmFechaCupom = [&](FechaCupomLogica& f) {
        f.Form_Activate();
        f.Form_KeyPress(QStringLiteral("\r"));
        linha("FECHADO", ccf);
    };
    teclas.MostraProduto = [&item](QString& codigo) { return item.MostraProduto(codigo); };
    teclas.RegistraItem = [&item] { return item.RegistraItem(); };

    for (int c = 0; c < 100000; ++c) {
        for (int i = c == 0 ? retomados : 0; i < 4; ++i) {
            const int antes = g.QuantidadeItens;
            tela.definirTexto(QStringLiteral("txtCodigo"), QString::number(7001 + (c + i) % 5));
            int tecla = CodigosTecla::Enter;
            teclas.Form_KeyDown(tecla, 0);
            if (g.QuantidadeItens != antes + 1) {
                std::fprintf(stderr, "RECUSADO item %d do cupom %d\n", i + 1, c);
                return 1;
            }
            ccf = static_cast<qint64>(g.ContadorCCF);
            linha("ITEM", ccf, g.NumeroItem.toInt() - 1);
        }
        int tecla = g.TeclaF1;
        teclas.Form_KeyDown(tecla, 0);
        if (g.QuantidadeItens != 0) {
            std::fprintf(stderr, "RECUSADO fechamento do cupom %lld\n", ccf);
            return 1;
        }
    }
    return 0;
}
