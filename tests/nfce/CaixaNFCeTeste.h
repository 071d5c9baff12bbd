/*
 * Sets up a terminal's global state and local database for cash tests, and captures what would be
 * printed. TerminalCaixa fills the settings, inserts the device row and registers a DialogoPdf as
 * the print dialog. Reports then drawn through that dialog become PDF files, whose text the tests
 * read back from its lists. The registration is global, so it lasts only as long as the
 * TerminalCaixa that made it.
 */
#pragma once
// An NFC-e terminal for the cash turn and the cash movements: a fresh if.db with its device row
// (next turn 57), the company and payment-form settings, and the system print dialog answered
// by PDF files whose text is kept in print order.

#include "base/Mod_ICMP.h"
#include "nfce/RelatorioCaixa.h"
#include "support/LinhasBanco.h"
#include "support/TextoPdf.h"
#include "support/VendaTeste.h"

#include <QPdfWriter>

namespace lumivo::teste {

class DialogoPdf : public Funcoes_Genericas::DialogoImpressao {
public:
    explicit DialogoPdf(QString pasta) : m_pasta(std::move(pasta)) {}
    Funcoes_Genericas::ResultadoDialogo imprime(const QString& legenda,
                                                const Funcoes_Genericas::DesenhoRelatorio& desenho) override {
        legendas << legenda;
        // Any other answer returns before drawing. The caption is then already recorded but no
        // text or file is, so the lists share indexes only while every report prints.
        if (resposta != Funcoes_Genericas::ResultadoDialogo::Impresso)
            return resposta;
        const QString arquivo = m_pasta + QStringLiteral("/relatorio-%1.pdf").arg(legendas.size());
        {
            // The inner block matters: QPdfWriter completes the file when it is destroyed, and the
            // text can be extracted only after that.
            QPdfWriter pdf(arquivo);
            if (!desenho(pdf))
                return Funcoes_Genericas::ResultadoDialogo::Falhou;
        }
        textos << textoPdf(arquivo);
        arquivos << arquivo;
        return Funcoes_Genericas::ResultadoDialogo::Impresso;
    }
    QStringList legendas, textos, arquivos;
    Funcoes_Genericas::ResultadoDialogo resposta = Funcoes_Genericas::ResultadoDialogo::Impresso;

private:
    QString m_pasta;
};

inline const QString SerieCaixa = QStringLiteral("LU12345678000195001");

struct TerminalCaixa {
    TerminalCaixa() {
        EstadoGlobal& g = a.g;
        apontaCursoresVenda(a);
        g.TecnologiaECF = QStringLiteral("NFC-e");
        g.ModeloECF = QStringLiteral("NFC-e");
        g.ModeloECFInformado = QStringLiteral("NFC-e");
        g.TituloSistema = QStringLiteral("Lumivo");
        g.NumeroSerieECF = SerieCaixa;
        g.NumeroCaixaECF = QStringLiteral("0001");
        g.SerieNFCe = QStringLiteral("1");
        g.EmitenteRazaoSocial = QStringLiteral("MERCADO BOM PRECO LTDA");
        g.EmitenteEndereco = QStringLiteral("RUA DAS FLORES");
        g.EmitenteNumero = QStringLiteral("100");
        g.EmitenteComplemento = QStringLiteral("SALA 2");
        g.EmitenteBairro = QStringLiteral("CENTRO");
        g.EmitenteCidade = QStringLiteral("CAMPINAS");
        g.EmitenteUF = QStringLiteral("SP");
        g.EmitenteCEP = QStringLiteral("13010000");
        g.EmitenteFone = QStringLiteral("1933334444");
        g.EmitenteCNPJ = QStringLiteral("12345678000195");
        // The surrounding spaces here, the empty second payment slot and the padded CHEQUE below
        // imitate raw settings, so code that reads them has to trim and to skip the gap.
        g.EmitenteIE = QStringLiteral(" 123456789 ");
        g.FormasPagamento[0] = QStringLiteral("DINHEIRO");
        g.FormasPagamento[1] = QString();
        g.FormasPagamento[2] = QStringLiteral("CHEQUE   ");
        // A silent server unless a test gives one: no address to ping, and a last answer that
        // was none.
        g.IPServidor.clear();
        g.StatusServidor = Mod_ICMP::IP_REQ_TIMED_OUT;
        // CRZ holds 57, the number the next opened turn takes.
        executaSql(local(), QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, CRZ, nCOO, nNFCe) VALUES (?, 57, 10, 200)"),
                   {SerieCaixa});
        Funcoes_Genericas::DefineDialogoImpressao(dialogo);
    }
    ~TerminalCaixa() { Funcoes_Genericas::DefineDialogoImpressao(nullptr); }

    QSqlDatabase local() const { return a.pasta.banco(); }
    static QStringList linhas(const QSqlDatabase& db, const QString& sql) { return linhasSql(db, sql); }
    QStringList linhasLocais(const QString& sql) const { return linhas(local(), sql); }

    AmbienteTeste a;
    // Must stay declared after a, whose folder path its initializer reads.
    std::shared_ptr<DialogoPdf> dialogo = std::make_shared<DialogoPdf>(a.pasta.caminho());
};

} // namespace lumivo::teste
