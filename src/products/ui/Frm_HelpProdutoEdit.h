#pragma once
// The product editor's help " Help Cadastro Produtos": the tax-situation indexes the ST box
// takes, and who sells and who developed the system (the installation settings).

#include <QDialog>
#include <QStringList>

namespace lumivo {

struct Contexto;
struct EstadoGlobal;

// The lines under "Comercializado por:" (name and telephone, e-mail) and "Desenvolvido por:"
// (name and e-mail), from the installation settings; a part the settings lack is left out.
QStringList LinhasComercializado(const EstadoGlobal& g);
QString LinhaDesenvolvido(const EstadoGlobal& g);

class Frm_HelpProdutoEdit : public QDialog {
    Q_OBJECT
public:
    explicit Frm_HelpProdutoEdit(Contexto& ctx, QWidget* pai = nullptr);

protected:
    void keyPressEvent(QKeyEvent* evento) override;
};

} // namespace lumivo
