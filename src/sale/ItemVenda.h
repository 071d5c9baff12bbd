#pragma once
// The item road of the sale screen: Enter looks the typed or scanned code up in the product list
// (MostraProduto: salesperson, scale labels, price, fuel), checks the stock when the shop asks
// for it (VerificaEstoqueProduto) and sells the item through the fiscal driver onto the
// on-screen receipt (RegistraItem). It works on the sale screen's logic and shows its dialogs
// through JanelasItem, so tests drive it whole.

#include <QHash>
#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;
class Cursor;
class VendaItem;
class ValorPosto;
class Vendedor;

// The modal dialogs of the item road, each over its logic object, loaded (frmValorPosto) or to
// load (Frm_Vendedor, whose load may close it unseen); they return when it closes. Unset: the
// dialog closes at once, as if left with its exit button.
struct JanelasItem {
    std::function<void(ValorPosto&)> frmValorPosto;
    std::function<void(Vendedor&)> Frm_Vendedor;
};

class ItemVenda {
public:
    ItemVenda(Contexto& ctx, VendaItem& tela);

    JanelasItem janelas;
    // "atacado" or "varejo": the price column the product search chose for the next item only.
    QString TipoPreco;

    // The sale screen's Enter (the key handler's dispatch for this key included): true when the
    // key was consumed.
    bool TeclaEnter();
    // Finds the product of `codigo` and fills the item boxes; a scale label's code becomes its
    // short product code.
    bool MostraProduto(QString& codigo);
    // "OK" when the item was sold and shown; otherwise the refusal or the driver's answer.
    QString RegistraItem();
    // True when the product in the code box may be sold: the server's stock is above zero, or
    // there is no server to ask (the log says the check was skipped).
    bool VerificaEstoqueProduto();
    // The key handler's common ending: banner off, code box enabled and focused.
    void FinalComum();

    // The item sale of the fiscal driver; tests may put a refusing one in.
    std::function<QString(Contexto&, const QString&, const QString&, const QString&, const QString&,
                          const QString&, const QString&, const QString&)>
        VendeItem;
    // The refused product's notice stays this long; the screen takes no keys meanwhile.
    int pausaEstoqueMs = 2000;

private:
    // VendeItem, with the NFC-e receipt's opening and its first item committed together.
    QString vendeItem(const QString& codigo, const QString& descricao, const QString& quantidade,
                      const QString& preco, const QString& total, const QString& st);
    void pausa(int ms);
    void caixaSimples(const QString& texto);
    void caixaCritica(const QString& texto);
    void liberaCodigo();

    Contexto& m_ctx;
    VendaItem& m_tela;
};

} // namespace lumivo
