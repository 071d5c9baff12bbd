#pragma once
// The COTEP period file (EFD layout "004") line by line. Every register of the file goes through
// one EscritaEfd, which frames it through the fiscal-file writer (ISO-8859-1, CR LF) and counts it
// by register type and by block, so that each x990, the 9900 lines, 9990 and 9999 report the lines
// actually written rather than counters kept beside them.

#include "fiscalmenu/ArquivoFiscal.h"

#include <QString>

#include <array>
#include <vector>

namespace lumivo::Cotep {

class EscritaEfd {
public:
    explicit EscritaEfd(ArquivoFiscal::EscritorArquivoFiscal& arquivo) : m_arquivo(arquivo) {}

    // One line `|REG|...|` of the layout, counted under its register type and its block (the
    // type's first character). False when the writer refused it: the file is given up and erro()
    // says why.
    [[nodiscard]] bool escrever(const ArquivoFiscal::LayoutDelimitado& layout,
                                const std::vector<ArquivoFiscal::Valor>& valores);
    // Stops the file with a message of the caller's (a value a register cannot hold, naming the
    // register and the document): the file is given up. Always false.
    bool recusar(const QString& mensagem);

    struct Contagem {
        std::array<char, 4> registro;
        qint64 linhas;
    };
    // Lines written of a type ("C470"), of a block ('C'), of the whole file.
    qint64 linhasDoTipo(const char* registro) const;
    qint64 linhasDoBloco(char bloco) const;
    qint64 linhas() const { return m_total; }
    // The types written so far with their counts, in the order of their first line.
    const std::vector<Contagem>& tipos() const { return m_tipos; }

    const QString& erro() const { return m_erro.isEmpty() ? m_arquivo.erro() : m_erro; }
    ArquivoFiscal::EscritorArquivoFiscal& arquivo() { return m_arquivo; }

private:
    ArquivoFiscal::EscritorArquivoFiscal& m_arquivo;
    std::vector<Contagem> m_tipos;
    std::size_t m_ultimo = 0; // lines of one type come in runs: try the last type first
    qint64 m_total = 0;
    QString m_erro;
};

} // namespace lumivo::Cotep
