/*
 * Builds a VendaItem on a test context and replaces what it would open or call with recorders that
 * append names to two lists, chamadas for windows and rotinas for outside routines. A test drives
 * the logic, then reads the lists to see what ran and in which order.
 */
#pragma once
// A sale screen's logic over a fresh terminal: a temporary data folder, scripted boxes, a fixed
// clock, and the windows and outside routines it reaches recorded.

#include "sale/VendaItem.h"
#include "support/Fixtures.h"

#include <QSqlError>
#include <QSqlQuery>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it sits in the global namespace beside
// QString; inside lumivo::teste it would not be found for a QString.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace lumivo::teste {

class JanelasVendaRoteiro : public JanelasVenda {
public:
    void frmAjuda() override { chamadas << QStringLiteral("frmAjuda"); }
    std::optional<int> DlgCores(int) override {
        chamadas << QStringLiteral("DlgCores");
        return cor;
    }
    void HabilitaConsole() override { chamadas << QStringLiteral("HabilitaConsole"); }
    void BD_Error(const ErroBanco& e) override { chamadas << QStringLiteral("BD_Error: ") + e.descricao; }

    QStringList chamadas;
    std::optional<int> cor;
};

struct TelaVenda {
    TelaVenda() {
        v.definirJanelas(&janelas);
        v.op.ConectaBancos = [this](Contexto&) {
            rotinas << QStringLiteral("ConectaBancos");
            return true;
        };
        v.op.VerificaServidor = [this](Contexto& ctx) {
            rotinas << QStringLiteral("VerificaServidor");
            ctx.g->StatusServidor = statusServidor;
        };
        v.op.Carrega_Config_Componente = [this](Contexto&) { rotinas << QStringLiteral("Carrega_Config_Componente"); };
        a.g.TituloSistema = QStringLiteral("Lumivo PDV");
    }

    void sql(const QSqlDatabase& db, const QString& texto) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(texto)) << texto.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QString t(const char* nome) const { return v.texto(QString::fromLatin1(nome)); }

    // Order matters: v is built from a.ctx, so a is declared first and destroyed last.
    AmbienteTeste a;
    VendaItem v{a.ctx};
    JanelasVendaRoteiro janelas;
    QStringList rotinas;
    qint32 statusServidor = 0;
};

} // namespace lumivo::teste
