-- Pre-sale orders whose receipt closed while the server could not take the billed mark. The next
-- copy of the sales to the server marks each order billed (and its bills with the document's
-- number) in its own server transaction, and only then takes it off this queue. Numero 0 gives
-- back an order whose receipt did not close: it is open again while still being billed.
CREATE TABLE Tb_Prevenda_Baixa (
    ID_Prevenda BIGINT PRIMARY KEY,
    Numero BIGINT NOT NULL,
    Data DATE NOT NULL
);
