-- The rows a day upload is moving to the server, listed under the upload's batch before the
-- server transaction starts. The server records the batch in its own transaction, so the next
-- upload knows whether a batch whose local rows are still here reached it (remove them) or not
-- (send them again): a stop between the server's commit and the local removal doubles nothing.
CREATE TABLE Tb_Envio_Dia (
    Lote VARCHAR(40) NOT NULL,
    Tabela VARCHAR(30) NOT NULL,
    Chave INTEGER NOT NULL
);
CREATE INDEX IX_Envio_Dia ON Tb_Envio_Dia (Lote, Tabela);
