#pragma once
// The network choice Frm_Tipo_Tef, apart from its widgets: which manager the card payment or the
// administrative functions go to. Its OK activates the chosen manager and writes the request;
// every way out without a request gives the payment back (PagamentoTEF 0), so that a later "05"
// is never registered without a card transaction.

#include <functional>

namespace lumivo {

struct Contexto;

class TipoTef {
public:
    enum class Opcao { Nenhuma, Opt_Redes, Opt_TecBan, Opt_HiperCard };

    explicit TipoTef(Contexto& ctx) : m_ctx(ctx) {}

    // Each option enabled by its manager's flag.
    void Form_Load();
    // With no manager enabled the window closes with its box; false then.
    bool Form_Activate();
    void escolhe(Opcao opcao);
    void Cmd_Redes_Ok_Click();
    void Cmd_Redes_Fechar_Click();

    bool habilitada(Opcao opcao) const;
    Opcao opcao() const { return m_opcao; }
    bool fechada() const { return m_fechada; }
    // The window part closes the window here (the OK closes it before the activation).
    std::function<void()> fechar;

private:
    void fecha();

    Contexto& m_ctx;
    Opcao m_opcao = Opcao::Nenhuma;
    bool m_redes = false, m_tecBan = false, m_hiperCard = false;
    bool m_fechada = false;
};

} // namespace lumivo
