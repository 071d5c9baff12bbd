/*
 * Drives a Console built on a throwaway context and logs what it reaches for, so a test can
 * compare whole sequences of calls. Windows the console opens go to `janelas.chamadas` and device
 * calls go to `driver`, both in call order. The fixture's constructor installs the window recorder
 * and the device hooks before a test body runs. The hooks read `resposta` and `estadoCupom` when
 * they are called, so a test sets those fields just before the action they should affect.
 */
#pragma once
// The console's routines over a whole test context: a fresh if.db, scripted boxes, the windows
// of other subsystems recorded instead of shown, and the device answers of each test.

#include "console/Console.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

namespace lumivo::teste {

// Records every window and routine the console hands over to; the authorisation dialog answers
// as `autorizar` says.
class JanelasRoteiro : public JanelasConsole {
public:
    explicit JanelasRoteiro(EstadoGlobal& g) : m_g(g) {}
    QStringList chamadas;
    bool autorizar = false;

// The `#nome` operator turns the method's own name into the logged text, so a test compares
// against exactly the name written in the list below.
#define LUMIVO_JANELA(nome)                                                                                  \
    void nome() override { chamadas << QStringLiteral(#nome); }
    LUMIVO_JANELA(frmVendaItem)
    LUMIVO_JANELA(frmVendaItem_LimpaTela)
    LUMIVO_JANELA(IniciaCupomTela)
    LUMIVO_JANELA(frmSuprimento)
    LUMIVO_JANELA(frmSangria)
    LUMIVO_JANELA(frmLeituraX)
    LUMIVO_JANELA(Frm_Inutilizar_NFCe)
    LUMIVO_JANELA(frmMemoriaFiscal)
    LUMIVO_JANELA(frmMostraParametros)
    LUMIVO_JANELA(Frm_RZ)
    LUMIVO_JANELA(Frm_Tipo_Tef)
    LUMIVO_JANELA(frmCancelaVendaCartao)
    LUMIVO_JANELA(Tef_Le_Resposta)
    LUMIVO_JANELA(frmProdutos)
    LUMIVO_JANELA(frmMostraProdutos)
    LUMIVO_JANELA(Frm_Entrada)
    LUMIVO_JANELA(Frm_NF2)
    LUMIVO_JANELA(frmClientes)
    LUMIVO_JANELA(frmParametro)
    LUMIVO_JANELA(Frm_Contador)
    LUMIVO_JANELA(Frm_Sintegra)
    LUMIVO_JANELA(Frm_ChamadoON)
    LUMIVO_JANELA(Frm_VendasECF)
    LUMIVO_JANELA(Frm_Extrato_Prod)
    LUMIVO_JANELA(Frm_Movimentacao)
    LUMIVO_JANELA(Frm_NF)
    LUMIVO_JANELA(Frm_Consulta_Consumidor)
    LUMIVO_JANELA(Frm_Conf_NF)
    LUMIVO_JANELA(btAtualizaStatus_Click)
    LUMIVO_JANELA(btAtualizaSistema_Click)
    LUMIVO_JANELA(Form_Unload)
    LUMIVO_JANELA(EncerraPrograma)
#undef LUMIVO_JANELA

    void frmVendaItem_Txt_Rede(const QString& texto) override { chamadas << QStringLiteral("Txt_Rede=") + texto; }
    // Writes 0 as well as 1, so a refusal also wipes a grant left by an earlier call. The
    // requested right is logged after the colon.
    void Frm_Login_Autorizacao(const QString& direito) override {
        chamadas << QStringLiteral("Frm_Login:") + direito;
        m_g.AutorizacaoConcedida = autorizar ? 1 : 0;
    }

private:
    EstadoGlobal& m_g;
};

class ConsoleTeste : public ::testing::Test {
protected:
    // `janelas` keeps a reference into `a`, which works because `a` is declared first and so
    // outlives it.
    ConsoleTeste() : janelas(a.g) {
        console.definirJanelas(&janelas);
        a.g.TituloSistema = QStringLiteral("Lumivo PDV 2026");
        a.g.TecnologiaECF = QStringLiteral("NFC-e");
        // Both database handles get the same local target.
        a.form2.BD.apontar(a.pasta.local());
        a.form2.BD_Geral.apontar(a.pasta.local());
        // Device answers: each records its call; the receipt state is what `estadoCupom` says.
        console.ecf.StatusCupom = [this](Contexto& ctx) {
            driver << QStringLiteral("StatusCupom");
            ctx.g->EstadoCupom = estadoCupom;
            return QVariant(estadoCupom);
        };
        // The brackets make an empty argument visible, as `InicioDia[]`.
        console.ecf.InicioDia = [this](Contexto&, const QString& nome) {
            driver << QStringLiteral("InicioDia[") + nome + QStringLiteral("]");
            return resposta;
        };
        console.ecf.ReducaoZ = [this](Contexto&, const QString& texto) {
            driver << QStringLiteral("ReducaoZ[") + texto + QStringLiteral("]");
            return resposta;
        };
        console.ecf.AbreGaveta = [this](Contexto&) {
            driver << QStringLiteral("AbreGaveta");
            return resposta;
        };
        console.ecf.CancelaCupomAtual = [this](Contexto&) {
            driver << QStringLiteral("CancelaCupomAtual");
            return resposta;
        };
        console.ecf.CancelaUltimoCupom = [this](Contexto&) {
            driver << QStringLiteral("CancelaUltimoCupom");
            return resposta;
        };
        console.ecf.IdentificaOperador = [this](Contexto&, const QString& nome) {
            driver << QStringLiteral("IdentificaOperador[") + nome + QStringLiteral("]");
            return resposta;
        };
        console.ecf.AvancaPapel = [this](Contexto&, int linhas) {
            driver << QStringLiteral("AvancaPapel[%1]").arg(linhas);
            return resposta;
        };
    }

    void executarSql(const QString& sql) {
        // A failed ASSERT leaves only this helper. The calling test carries on, with the failure
        // already recorded.
        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // A turn opened on `dia`: the payment-totals rows of the local file.
    void abrirTurno(const QDate& dia) {
        QSqlQuery q(a.pasta.banco());
        // One row per payment form, each with value 0. The statement is prepared again on each
        // pass, so no binding carries over from the previous form.
        for (const char* forma : {"CANCELAMENTO", "Dinheiro"}) {
            q.prepare(QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                     "VALUES (:f, 'NFC-e', 0, :d, 'FA1', '0001')"));
            q.bindValue(QStringLiteral(":f"), QString::fromLatin1(forma));
            q.bindValue(QStringLiteral(":d"), dia);
            ASSERT_TRUE(q.exec());
        }
    }

    QDate hoje() const { return a.relogio.hoje(); }

    // Declaration order matters here: `console` takes `a.ctx` and `janelas` takes `a.g`, so `a`
    // must be built first and destroyed last.
    AmbienteTeste a;
    Console console{a.ctx};
    JanelasRoteiro janelas;
    QStringList driver;
    int estadoCupom = 1;
    QString resposta = QStringLiteral("OK");
};

} // namespace lumivo::teste
