#pragma once
// The two cash reports of NFC-e mode, drawn with QPainter on whatever printer the system print
// dialog gives: the turn report (design Dtr_InicioDia, caption "Inicio do Dia") printed when a
// turn opens and when it closes, and the float or withdrawal voucher (Dtr_Movimento, caption
// " Movimento"). Both start with the same company block and end with the device block.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;

namespace lumivo {

struct Contexto;

// Page header Section2 of both designs.
struct CabecalhoCaixa {
    QString Lbl_RazaoSocial, Lbl_Endereco, Lbl_Endereco1, Lbl_Telefone, Lbl_CNPJ, Lbl_IE, Lbl_TipoRelatorio, Lbl_Data,
        Lbl_Hora;
};

// The device block: "NFC-e", "Versão:" with the design's fixed version, "Série:", "Fabricação:".
struct RodapeCaixa {
    QString versao, Lbl_Serie, Lbl_Fabricacao;
};

struct LinhaTurno {
    QString Text1; // Finalizadora
    QString Text2; // Valor, "##0.00"
};

struct RelatorioTurnoDados {
    CabecalhoCaixa cabecalho;
    // Report header Section4, "#0.00".
    QString Lbl_VendaBruta, Lbl_ValorVenda, Lbl_FundoDeCaixa, Lbl_Sangria;
    QList<LinhaTurno> linhas; // detail Section1
    RodapeCaixa rodape;       // page footer Section3, version "2023"
};

struct MovimentoCaixaDados {
    CabecalhoCaixa cabecalho;
    QString Lbl_Valor; // report header Section4, "#0.00"
    // Report footer Section5: the purpose box, the signatures, the device block (version "2021").
    QString Lbl_Finalidade;
    RodapeCaixa rodape;
};

namespace Funcoes_Genericas {

// The company block from the shared state, with the type line and the date and time given.
CabecalhoCaixa MontaCabecalhoCaixa(const Contexto& ctx, const QString& tipoRelatorio, const QDateTime& agora);
RodapeCaixa MontaRodapeCaixa(const Contexto& ctx, const QString& versao);

// An amount in cents as the designs format it ("#0.00": "1234,50", "-3,00").
QString ValorRelatorio(qint64 centavos);

// Draw the report on the device, all pages; false when the device could not be painted on.
bool DesenhaRelatorioTurno(QPagedPaintDevice& dispositivo, const RelatorioTurnoDados& dados);
bool DesenhaMovimentoCaixa(QPagedPaintDevice& dispositivo, const MovimentoCaixaDados& dados);

// Draws a report on the device it is handed; false when it could not.
using DesenhoRelatorio = std::function<bool(QPagedPaintDevice&)>;

enum class ResultadoDialogo { Impresso, Cancelado, Falhou };

// The system print dialog: it is shown with the report's caption, the operator chooses the
// printer, and every page is drawn on it. The program installs the windowed one at start-up;
// tests install one that answers with a PDF file.
class DialogoImpressao {
public:
    virtual ~DialogoImpressao() = default;
    virtual ResultadoDialogo imprime(const QString& legenda, const DesenhoRelatorio& desenho) = 0;
};
void DefineDialogoImpressao(std::shared_ptr<DialogoImpressao> dialogo);

// Prints through the installed dialog. A cancelled or failed print is told in a box, and the
// caller's data stays as it is; true when printed.
bool ImprimeRelatorioCaixa(Contexto& ctx, const QString& legenda, const DesenhoRelatorio& desenho);

} // namespace Funcoes_Genericas
} // namespace lumivo
