#pragma once
// The units of measure of the purchases (local Tb_UN): the product editor's purchase-unit check
// and the unit registration's logic (Frm_UN). A sigla is registered once: an empty one or one
// already there is refused with a message, so the editor's check always finds what was stored.

#include "base/Banco.h"

#include <QString>
#include <optional>

namespace lumivo {

struct Contexto;

namespace Unidades {
// Whether a unit with exactly this sigla is registered. False when the database failed.
[[nodiscard]] bool Cadastrada(const QSqlDatabase& db, const QString& sigla, bool& existe, ErroBanco* erro = nullptr);
} // namespace Unidades

class CadastroUnidades {
public:
    explicit CadastroUnidades(Contexto& ctx);

    // The editor's purchase unit, trimmed, becomes the sigla; the focus goes to the description.
    void Form_Activate(const QString& unidadeDoEditor);
    void Command1_Click(); // "&Gravar"
    // "&Sair": the sigla stored last since the window opened, for the editor's purchase-unit box.
    std::optional<QString> Command2_Click();

    QString Txt_Sigla, Txt_Descricao;
    QString foco;

private:
    void caixa(const QString& texto, const QString& titulo, int icone);

    Contexto& m_ctx;
    std::optional<QString> m_ultima;
};

} // namespace lumivo
