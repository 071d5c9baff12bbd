#pragma once
// What the purchase query tests share: a shop whose suppliers, invoices and sales go through the
// program's own writers (the supplier registration, the invoice and item windows' logic, the
// NFC-e item sale Sintegra::Grava_Item), and a ping that never answers.

#include "base/Mod_ICMP.h"
#include "partners/CadastroFornecedor.h"
#include "purchases/ItemEntrada.h"
#include "purchases/NotaEntrada.h"
#include "salerecord/Grava_Item.h"
#include "support/Fixtures.h"

namespace lumivo::teste {

inline const QString FornecedorComprasA = QStringLiteral("11222333000181");
inline const QString FornecedorComprasB = QStringLiteral("11444777000161");

// The NFC-e till whose item sales write the program folder's file, and the two suppliers.
inline void lojaCompras(AmbienteTeste& a) {
    a.g.TituloSistema = QStringLiteral("Lumivo");
    for (const QString& cnpj : {FornecedorComprasA, FornecedorComprasB}) {
        CadastroFornecedor f(a.ctx);
        f.cnpj = cnpj;
        ASSERT_TRUE(f.Pesquisa_Dados());
        f.rs = QStringLiteral("FORNECEDOR ") + cnpj;
        f.ie = QStringLiteral("110042490114");
        f.uf = QStringLiteral("SP");
        ASSERT_TRUE(f.Cmd_Gravar_Click());
    }
    a.g.TecnologiaECF = QStringLiteral("NFC-e");
    a.g.NumeroSerieECF = QStringLiteral("NFCE0001");
    a.vendaItem.Ado_Item.apontar(a.pasta.local());
    a.form2.BD.apontar(a.pasta.local());
}

// An invoice header of `data` stored by "&Validar " in the invoice window's logic, which then
// opens its items; header total as typed.
inline void cabecalhoCompras(AmbienteTeste& a, NotaEntrada& n, const QString& cnpj, const QString& numero,
                             const QString& tipo, const QString& data, const QString& valorNF = QStringLiteral("0,00")) {
    ASSERT_TRUE(n.Form_Activate()) << a.msg.textos().join(u'|').toStdString();
    n.cnpj = cnpj;
    n.Msk_CNPJ_LostFocus();
    n.numero = numero;
    n.Txt_NF_LostFocus();
    n.dataEmissao = data;
    n.dataEntrada = data;
    n.cfop = QStringLiteral("1102");
    n.tipo = tipo;
    n.totalNota = valorNF;
    ASSERT_TRUE(n.Cmd_Grava_NF_Click()) << a.msg.textos().join(u'|').toStdString();
    ASSERT_TRUE(n.Cmd_Produto_Click());
}

// An invoice of one item of `codigo` through the invoice and item windows' logic: quantity in
// units, unit value, header total as typed.
inline void notaCompras(AmbienteTeste& a, const QString& cnpj, const QString& numero, const QString& tipo,
                        const QString& data, qint64 codigo, const QString& qd, const QString& unit,
                        const QString& valorNF = QStringLiteral("0,00")) {
    NotaEntrada n(a.ctx);
    cabecalhoCompras(a, n, cnpj, numero, tipo, data, valorNF);
    ItemEntrada i(a.ctx, n);
    i.codigo = QString::number(codigo);
    ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
    i.codFornecedor = QStringLiteral("55");
    i.ncm = QStringLiteral("09012100");
    i.qdEmbalagem = QStringLiteral("1,0000");
    i.cst = QStringLiteral("000");
    i.cfop = QStringLiteral("1102");
    i.qd = qd;
    i.valorUnit = unit;
    i.Txt_Val_Unit_LostFocus();
    ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << a.msg.textos().join(u'|').toStdString();
}

inline void cancelaNotaCompras(AmbienteTeste& a, const QString& cnpj, const QString& numero) {
    NotaEntrada n(a.ctx);
    ASSERT_TRUE(n.Form_Activate());
    n.cnpj = cnpj;
    n.Msk_CNPJ_LostFocus();
    n.numero = numero;
    n.Txt_NF_LostFocus();
    a.msg.responder(Resposta::Sim);
    n.Cmd_Cancelar_Click();
    ASSERT_EQ(n.status, QStringLiteral("CANCELADA"));
}

// One receipt item of `codigo` on a day, as the NFC-e item sale records it.
inline void vendeCompras(AmbienteTeste& a, qint64 codigo, const QDate& dia, const QString& quantidade,
                         const QString& preco, int receita, int item) {
    EstadoGlobal& g = a.g;
    g.DataECF = dia.toString(QStringLiteral("dd/MM/yyyy"));
    g.ItemCodigo = QString::number(codigo);
    g.ItemQuantidade = quantidade;
    g.ItemPrecoUnitario = preco;
    g.CodigoSituacaoTributaria = QStringLiteral("14");
    g.EstoqueJaMovimentado = 0;
    g.NumeroItem = QString::number(item);
    g.CodigoCupom = receita;
    ASSERT_TRUE(Sintegra::Grava_Item(a.ctx)) << a.msg.textos().join(u'|').toStdString();
}

// A server that never answers the ping.
class SondaMudaCompras : public Mod_ICMP::Sonda {
public:
    bool iniciar() override { return true; }
    qint32 ping(const QString&, Mod_ICMP::RespostaEco& r) override {
        r.status = Mod_ICMP::IP_REQ_TIMED_OUT;
        return r.status;
    }
    void finalizar() override {}
};

} // namespace lumivo::teste
