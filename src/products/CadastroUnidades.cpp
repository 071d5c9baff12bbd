/*
 * Looks up and registers units of measure in the local Tb_UN. The lookup returns whether the query
 * worked and gives its answer through a parameter, so a database failure is not mistaken for a
 * missing unit. Registration starts in Form_Activate, which takes over the editor's unit, goes
 * through Command1_Click, which checks and inserts, and ends in Command2_Click, which hands back
 * the last sigla stored.
 */
#include "products/CadastroUnidades.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Variaveis_Globais.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace Unidades {

bool Cadastrada(const QSqlDatabase& db, const QString& sigla, bool& existe, ErroBanco* erro) {
    existe = false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM Tb_UN WHERE Sigla_UN = ?"))) {
        if (erro)
            *erro = Banco::erroDe(q.lastError());
        return false;
    }
    q.addBindValue(sigla);
    // COUNT(*) yields one row even when nothing matches, so a missing row is a failure just like a
    // refused exec.
    if (!q.exec() || !q.next()) {
        if (erro)
            *erro = Banco::erroDe(q.lastError());
        return false;
    }
    existe = q.value(0).toLongLong() > 0;
    return true;
}

} // namespace Unidades

CadastroUnidades::CadastroUnidades(Contexto& ctx) : m_ctx(ctx) {}

void CadastroUnidades::Form_Activate(const QString& unidadeDoEditor) {
    Txt_Sigla = unidadeDoEditor.trimmed();
    foco = QStringLiteral("Txt_Descricao");
}

void CadastroUnidades::Command1_Click() {
    const EstadoGlobal& g = *m_ctx.g;
    auto critica = [&](const QString& texto, const QString& titulo) {
        m_ctx.msg->mostrar({titulo, texto, Icone::Critico, Botoes::Ok, 1});
        foco = QStringLiteral("Txt_Sigla");
    };
    if (Txt_Descricao == Txt_Sigla) {
        critica(QStringLiteral("Descrição da UN não pode ser igual a Sigla!"), g.DesenvolvedorResponsavel);
        return;
    }
    const QString sigla = Txt_Sigla.trimmed();
    // An empty sigla would be a unit no purchase can name, and a second row of a sigla is refused
    // by the table: both get a message instead.
    if (sigla.isEmpty()) {
        critica(QStringLiteral("Entre com a Sigla da UN!"), g.TituloSistema);
        return;
    }
    const QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx));
    bool existe = false;
    if (Unidades::Cadastrada(db, sigla, existe) && existe) {
        critica(QStringLiteral("Unidade de médida já cadastrada!"), g.TituloSistema);
        return;
    }
    QSqlQuery q(db);
    // The comma expression binds both values and yields the result of exec(); the && keeps it from
    // running when prepare failed.
    const bool ok = q.prepare(QStringLiteral("INSERT INTO Tb_UN (Sigla_UN, Nome_UN) VALUES (?, ?)")) &&
                    (q.addBindValue(sigla), q.addBindValue(Txt_Descricao.trimmed()), q.exec());
    if (!ok) {
        critica(QStringLiteral("Erro ao Gravar Dados"), g.TituloSistema);
        return;
    }
    m_ctx.msg->aviso(QStringLiteral("Dados gravados com sucesso!"), g.TituloSistema, Icone::Informacao);
    // Set only after the INSERT succeeded, so a refused attempt keeps the sigla stored before it.
    m_ultima = sigla;
    Txt_Sigla.clear();
    Txt_Descricao.clear();
}

std::optional<QString> CadastroUnidades::Command2_Click() { return m_ultima; }

} // namespace lumivo
