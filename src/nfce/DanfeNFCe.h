#pragma once
// The DANFE NFC-e: the customer's paper of a note, laid out for an 80 mm roll from the note's XML
// (the note alone, or with its authorisation protocol), with the note's QR code.

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class QTextDocument;

namespace lumivo::nfce {

struct ItemDanfe {
    QString codigo, descricao, quantidade, unidade, valorUnitario, valorTotal, desconto;
};

struct PagamentoDanfe {
    QString tPag, xPag, valor;
};

// What the DANFE shows of a note, as the note carries it (amounts with a point).
struct DadosDanfe {
    QString chave;
    int tpAmb = 2;
    int tpEmis = 1;
    QString nNF, serie, dhEmi;
    QString cnpj, ie, razaoSocial, logradouro, numero, complemento, bairro, municipio, uf;
    QList<ItemDanfe> itens;
    QString vProd, vDesc, vOutro, vFrete, vSeg, vNF, vTotTrib, vTroco;
    QList<PagamentoDanfe> pagamentos;
    QString destCpf, destCnpj, destEstrangeiro, destNome;
    QString infCpl;
    QString qrCode, urlChave;
    QString nProt, dhRecbto; // empty while the note has no authorisation
};

struct LeituraDanfe {
    std::optional<DadosDanfe> dados;
    QString erro;
};

// Reads an NFC-e (NFe or nfeProc). An XML that is not a note with its 44-digit key is an error.
[[nodiscard]] LeituraDanfe LeNotaDanfe(const QByteArray& xml);

// The key in eleven groups of four digits.
QString ChaveEmGrupos(const QString& chave);
// The payment's name on paper, from its tPag (and xPag for "other").
QString NomePagamento(const PagamentoDanfe& p);

// The DANFE laid out for one paint device: first `preparar` with the device (its resolution sets
// the layout), which gives the page it needs; then `desenhar` inside the page's margins.
class DocumentoDanfe {
public:
    static constexpr qreal LarguraMm = 80;
    static constexpr qreal MargemMm = 3;
    static constexpr qreal QrCodeMm = 32;

    DocumentoDanfe(DadosDanfe dados, QImage logotipo);
    ~DocumentoDanfe();
    DocumentoDanfe(const DocumentoDanfe&) = delete;
    DocumentoDanfe& operator=(const DocumentoDanfe&) = delete;

    const DadosDanfe& dados() const { return m_dados; }
    // The page size in millimetres (80 mm wide, as long as the note), margins included.
    QSizeF preparar(QPaintDevice* dispositivo);
    void desenhar(QPainter& p) const;
    // The whole of it on a paged device (PDF writer, printer): layout, a page as long as the note,
    // drawing. False when the device takes no painter.
    bool imprimir(QPagedPaintDevice& dispositivo);

private:
    DadosDanfe m_dados;
    QImage m_logo;
    std::unique_ptr<QTextDocument> m_topo, m_rodape;
    qreal m_dpi = 300;
};

// Paper for the DANFE. The window layer installs the system's printers (a CUPS queue by name, an
// empty name for the default printer) at start-up; without them only a printer name ending in
// ".pdf", a PDF file, can be printed.
class ImpressoraDanfce {
public:
    virtual ~ImpressoraDanfce() = default;
    // Throws ErroComponenteNFCe when the printer cannot take the DANFE.
    virtual void imprime(const QString& impressora, DocumentoDanfe& danfe) = 0;
};
void DefineImpressoraDanfce(std::shared_ptr<ImpressoraDanfce> impressora);
std::shared_ptr<ImpressoraDanfce> ImpressoraDanfceDefinida();

// Writes the DANFE as a one-page PDF (replacing the file only when complete). Throws
// ErroComponenteNFCe.
void GravaDanfePdf(DocumentoDanfe& danfe, const QString& arquivo);

// Draws the QR code of that text as dark squares in the square `lado` at (x, y), with its quiet
// zone; false when the text cannot be encoded.
bool DesenhaQrCode(QPainter& p, const QString& texto, qreal x, qreal y, qreal lado);

} // namespace lumivo::nfce
