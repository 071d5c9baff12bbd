/*
 * Hands each register line to the file writer and, once accepted, counts it in a table with one
 * entry per register type; type and block totals are read from that table. After recusar, no
 * further line is written or counted.
 */
#include "cotep/EscritaEfd.h"

#include <cstring>

namespace lumivo::Cotep {

namespace {
// The array has no terminator, so the comparison must stop at four characters.
bool mesmoTipo(const std::array<char, 4>& a, const char* registro) {
    return std::strncmp(a.data(), registro, 4) == 0;
}
} // namespace

bool EscritaEfd::escrever(const ArquivoFiscal::LayoutDelimitado& layout, const std::vector<ArquivoFiscal::Valor>& valores) {
    if (!m_erro.isEmpty() || !m_arquivo.escrever(layout, valores))
        return false;
    // The size test covers the first line, when the table is empty. A failed search leaves
    // m_ultimo at the index the new entry takes.
    if (m_ultimo >= m_tipos.size() || !mesmoTipo(m_tipos[m_ultimo].registro, layout.registro)) {
        m_ultimo = 0;
        while (m_ultimo < m_tipos.size() && !mesmoTipo(m_tipos[m_ultimo].registro, layout.registro))
            ++m_ultimo;
        if (m_ultimo == m_tipos.size()) {
            Contagem nova{{' ', ' ', ' ', ' '}, 0};
            for (std::size_t i = 0; i < 4 && layout.registro[i]; ++i)
                nova.registro[i] = layout.registro[i];
            m_tipos.push_back(nova);
        }
    }
    ++m_tipos[m_ultimo].linhas;
    ++m_total;
    return true;
}

bool EscritaEfd::recusar(const QString& mensagem) {
    // The first message is kept; later ones are dropped.
    if (m_erro.isEmpty())
        m_erro = mensagem;
    m_arquivo.descartar();
    return false;
}

qint64 EscritaEfd::linhasDoTipo(const char* registro) const {
    for (const Contagem& c : m_tipos)
        if (mesmoTipo(c.registro, registro))
            return c.linhas;
    return 0;
}

qint64 EscritaEfd::linhasDoBloco(char bloco) const {
    qint64 n = 0;
    for (const Contagem& c : m_tipos)
        if (c.registro[0] == bloco)
            n += c.linhas;
    return n;
}

} // namespace lumivo::Cotep
