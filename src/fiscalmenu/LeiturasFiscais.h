#pragma once
// The fiscal menu's reading dialogs as plain logic, one object per window:
//  - LeituraFiscal, the logic of Frm_Tp_Fiscal1 (" Menu Fiscal - Tipo Relatório"): the X reading
//    and the complete or simplified fiscal-memory reading, by dates or by reduction counters,
//    printed or written to a file that PAF::Assina_Arquivo_MFD signs;
//  - EspelhoMFD, the logic of Frm_Tp_Fiscal2_MP2000 and Frm_Tp_Fiscal2_MP2100 (" Menu Fiscal -
//    MFD"): the detail-memory mirror or type-E file of a range of dates or COO numbers.
// The mode is TipoRelatorioFiscal (1 LX, 2 LMFC, 3 LMFS, 4 mirror, 5 type-E file), set by the
// fiscal menu before the window opens. Messages go through ctx.msg; the windows only read their
// boxes, call executar and show what comes back.

#include <QString>

namespace lumivo {

struct Contexto;

// Range check shared by both dialogs. porData: eight digits ddmmaaaa each; otherwise counters
// (`contador` names them in the message: "CRZ" or "COO"). `tituloFormato` is the title of the
// "Datas Incorretas!" box. True when the range may be used; shows its own message otherwise.
[[nodiscard]] bool validaFaixaLeitura(Contexto& ctx, bool porData, const QString& inicial, const QString& final_,
                                      const QString& tituloFormato, const QString& contador);

// The "0000"/"000000" masks of the counter boxes; a text that is no number stays as it is.
QString mascaraContador(const QString& texto, int digitos);

// The reading dialog's choices as the window holds them.
struct PedidoLeitura {
    bool impressa = true; // Option1 "Impressa"; false = Option2 "Arquivo"
    bool porData = true;  // Option3 "Data"; false = Option4 "Redução"
    QString inicial, final_; // Text2, Text3
};

enum class FimLeitura {
    Recusada,  // range refused: the window empties both boxes and puts the focus in the start box
    Concluida, // the run went to its end (whatever it produced): the boxes keep their texts
};

class LeituraFiscal {
public:
    explicit LeituraFiscal(Contexto& ctx) : m_ctx(ctx) {}
    // "LX", "LMFC", "LMFS", or empty for any other TipoRelatorioFiscal.
    QString titulo() const;
    int modo() const;
    FimLeitura executar(const PedidoLeitura& p);

private:
    Contexto& m_ctx;
};

// Which of the two MFD dialogs: the MP-2000 and MP-6000 models, or every other one.
enum class FamiliaMFD { MP2000, MP2100 };

struct PedidoMFD {
    bool porData = true; // Option5 "Data"; false = Option6 "COO"
    QString inicial, final_; // Text4, Text5
};

struct ResultadoMFD {
    enum class Fim {
        Recusada,  // range refused: both boxes emptied, focus to Text4
        ZeroCOO,   // "COO Inicial não pode ser igual a ZERO !": focus to Text4
        Concluida, // the end of the run was reached
    } fim = Fim::Concluida;
    // The boxes' texts after the run (the Daruma COO path writes them back formatted).
    QString inicial, final_;
};

class EspelhoMFD {
public:
    EspelhoMFD(Contexto& ctx, FamiliaMFD familia) : m_ctx(ctx), m_familia(familia) {}
    static FamiliaMFD familiaDoModelo(const QString& modeloECF);
    FamiliaMFD familia() const { return m_familia; }
    // "Espelho MFD" (mode 4) or "Arq. MFD".
    QString titulo() const;
    ResultadoMFD executar(const PedidoMFD& p);

private:
    enum class Producao { Falhou, Produziu };
    Producao producaoBematech(const PedidoMFD& p);
    Producao producaoDaruma(PedidoMFD& p, bool& zero);
    void limparFimDaExecucao();

    Contexto& m_ctx;
    FamiliaMFD m_familia;
};

} // namespace lumivo
