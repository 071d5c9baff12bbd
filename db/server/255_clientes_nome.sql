-- Clients are searched by name from the sale screen (NOME >= the typed text, in name order).
CREATE INDEX IX_Clientes_Nome ON CLIENTES (NOME);
