#pragma once
// A checkout of one technology with the sale screen's logic and its keys: the device of
// tests/ecf (library stand-ins, Yanco and NCR simulators on a pseudo-terminal, the NFC-e
// pseudo-device with a scripted issue), products 7001 to 7023, and the windows the keys show
// driven by keystrokes. Only the device classes of DispositivosVenda.h are used here.

#include "base/Instalacao.h"
#include "base/NumeroBrasil.h"
#include "device/DispositivosVenda.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/RotinasVenda.h"
#include "sale/FechaCupom.h"
#include "sale/Finalizadora.h"
#include "sale/ItemVenda.h"
#include "sale/TeclasVenda.h"
#include "sale/VendaItem.h"

namespace lumivo::teste {

// Types into the payment dialog's amount box as a cashier does: each key goes down (typing over
// the selection), then comes up.
inline void digita(FinalizadoraLogica& f, const QString& teclas) {
    for (QChar c : teclas) {
        if (FinalizadoraLogica::txtValor_KeyPress(c)) {
            QString t = f.valorSelecionado() ? QString() : f.txtValor();
            if (c == u'\b')
                t.chop(1);
            else
                t += c;
            f.txtValor_Mudou(t);
        }
        f.txtValor_KeyUp();
    }
}

// Prices of the scripted products: RoteiroTeste1 sells 33 units for 32,10.
inline Dinheiro precoRoteiro(int codigo) { return Dinheiro::centavos(codigo == 7013 ? 10 : 100); }

class TerminalVenda {
public:
    TerminalVenda(const char* tecnologia, std::unique_ptr<Dispositivo> d) : disp(std::move(d)) {
        EstadoGlobal& g = a.g;
        Variaveis_Globais::InicializaVariaveis(g, QDate(2026, 12, 16), a.pasta.caminho(), InstalacaoConfig());
        preparaVenda(a, QString::fromLatin1(tecnologia));
        ok = disp->preparar(a);
        if (!a.ctx.driverECF)
            a.ctx.driverECF = &driverProprio;
        DriverECF& dr = *a.ctx.driverECF;
        dr.vendaVisivel = [] { return true; };
        dr.subTotalVenda = [this] { return tela.texto(QStringLiteral("txtSubTotal")); };
        g.SimboloMoeda = QStringLiteral("R$");
        g.TituloSistema = QStringLiteral("Lumivo");
        g.FormasPagamento[1] = QStringLiteral("Cheque");
        g.FormasPagamento[2] = QStringLiteral("Rec Diversos");
        g.FormasPagamento[3] = QStringLiteral("Outros");
        const QSqlDatabase db = a.pasta.banco();
        for (int c = 7001; c <= 7023; ++c) {
            produtoVenda(db, c, QStringLiteral("PRODUTO %1").arg(c), QStringLiteral("01"),
                         {{QStringLiteral("CFOP_ECF"), QStringLiteral("5102")},
                          {QStringLiteral("ABREVIACAO"), QStringLiteral("PRODUTO %1").arg(c)}});
            executaSql(db, QStringLiteral("UPDATE PRODUTOS SET PRECO = ?, UN = 'UN' WHERE CODIGO = ?"),
                       {precoRoteiro(c).reais(), c});
        }
        g.VendaLiberada = 1;
        ok = ok && a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO"));
        item.pausaEstoqueMs = 0;
        tela.IniciaCupomTela();
        tela.LimpaTela();

        // The note authorised at once: its key (number 123) and protocol on the receipt row.
        emissao.Emite_NFCe = [this](Contexto& ctx, qint16&) {
            eventos << QStringLiteral("Emite_NFCe");
            ctx.g->NumeroNFCe = 123;
            executaSql(a.pasta.banco(),
                       QStringLiteral("UPDATE Tb_Cupom SET Chave_NFCe = ?, Protocolo = '135260000000001', "
                                      "Ocorrencia = 'Autorizado o uso da NF-e' WHERE Cod_Cupom = ?"),
                       {QStringLiteral("35261212345678000195650010000001231000000010"), ctx.g->CodigoCupom});
            return Funcoes_NFCe::EmissaoNFCe::Autorizada;
        };
        emissao.AcumulaFinalizadoras = [](Contexto&) {};
        emissao.ImprimeCupomAdicional = [this](Contexto&) { eventos << QStringLiteral("ImprimeCupomAdicional (fecho)"); };
        emissao.Sincroniza_Rede = [this](Contexto& ctx) {
            eventos << QStringLiteral("Sincroniza_Rede");
            if (sincroniza)
                sincroniza(ctx);
        };
        teclas.rotinas.FechaCupom = [this](Contexto& ctx) {
            eventos << QStringLiteral("FechaCupom");
            return Comandos_Impressora::FechaCupom(ctx, false, emissao);
        };
        teclas.rotinas.AbreGaveta = [this](Contexto& ctx) {
            eventos << QStringLiteral("AbreGaveta");
            return Comandos_Impressora::AbreGaveta(ctx);
        };
        teclas.rotinas.ImprimeCupomAdicional = [this] { eventos << QStringLiteral("ImprimeCupomAdicional"); };
        // The console's one-shot timer copies the sale in network mode.
        teclas.rotinas.Tmp_Baixa_Estoque = [this] {
            eventos << QStringLiteral("Tmp_Baixa_Estoque");
            if (a.g.ModoRede && sincroniza)
                sincroniza(a.ctx);
        };
        teclas.janelas.frmFinalizadora = [this](FinalizadoraLogica& f) {
            eventos << QStringLiteral("frmFinalizadora ") + f.txtTipo();
            f.txtValor_KeyUp(); // the payment key comes up in the dialog
            if (pagamento)
                pagamento(f);
        };
        teclas.janelas.frmFechaCupom = [this](FechaCupomLogica& f) {
            eventos << QStringLiteral("frmFechaCupom");
            troco = {f.txtSubTotal(), f.txtPago(), f.txtTroco()};
            codigoTravado = !tela.controle(QStringLiteral("txtCodigo")).habilitado;
            f.Form_Activate();
            f.Form_KeyPress(QStringLiteral("\r"));
        };
        // The item road, as the sale screen wires it.
        teclas.MostraProduto = [this](QString& codigo) { return item.MostraProduto(codigo); };
        teclas.RegistraItem = [this] { return item.RegistraItem(); };
    }

    // A payment key, then the amount typed and Enter in the dialog.
    void paga(int tecla, const QString& digitos, int shift = 0) {
        pagamento = [digitos](FinalizadoraLogica& f) {
            digita(f, digitos);
            (void)f.Form_KeyDown(CodigosTecla::Enter);
        };
        teclas.Form_KeyDown(tecla, shift);
    }

    QList<QVariantMap> linhas(const char* sql) { return linhasVenda(a.pasta.banco(), QString::fromLatin1(sql)); }
    QStringList cupomTela() const {
        QStringList r;
        for (const LinhaCupom& l : tela.lstCupom())
            r << l.texto;
        return r;
    }

    AmbienteTeste a;
    std::unique_ptr<Dispositivo> disp;
    bool ok = false;
    DriverECF driverProprio;
    VendaItem tela{a.ctx};
    ItemVenda item{a.ctx, tela};
    TeclasVenda teclas{a.ctx, tela};
    RotinasVenda emissao = RotinasVenda::padrao();
    std::function<void(Contexto&)> sincroniza;
    std::function<void(FinalizadoraLogica&)> pagamento;
    QStringList eventos;
    QStringList troco;
    bool codigoTravado = false;

};

// A key pressed on the sale screen.
inline void tecla(TerminalVenda& t, int codigo) {
    int k = codigo;
    t.teclas.Form_KeyDown(k, 0);
}

// A code typed into the code box with its quantity, and Enter.
inline void vende(TerminalVenda& t, int codigo, const QString& quantidade = QStringLiteral("1")) {
    if (!t.teclas.rotinas.Enter)
        t.teclas.rotinas.Enter = [&t] { (void)t.item.TeclaEnter(); };
    t.tela.definirTexto(QStringLiteral("txtQuantidade"), quantidade);
    t.tela.definirTexto(QStringLiteral("txtCodigo"), QString::number(codigo));
    tecla(t, CodigosTecla::Enter);
}

inline std::unique_ptr<Dispositivo> dispositivo(const QString& tecnologia) {
    if (tecnologia == QLatin1String("BEMATECH"))
        return bematech();
    if (tecnologia == QLatin1String("DARUMA"))
        return daruma();
    if (tecnologia == QLatin1String("YANCO"))
        return yanco();
    if (tecnologia == QLatin1String("NCR"))
        return ncr();
    return nfce();
}

} // namespace lumivo::teste
