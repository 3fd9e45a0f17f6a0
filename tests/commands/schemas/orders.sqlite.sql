-- A small order-management schema that holds every construct the dictionary keeps, as SQLite
-- has them: the import, ddl and diff tests build it, read it and change it.
CREATE TABLE customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    "Name" VARCHAR(80) NOT NULL,
    email VARCHAR(120) NOT NULL CHECK (email LIKE '%@%'),
    country CHAR(2) NOT NULL DEFAULT 'DE',
    referred_by INTEGER REFERENCES customers (id) ON DELETE SET NULL,
    created TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
    "Straße" VARCHAR(60) COLLATE NOCASE,
    discount REAL DEFAULT -0.5
);
CREATE UNIQUE INDEX customers_email ON customers (lower(email));
CREATE INDEX customers_name ON customers ("Name", country DESC);

CREATE TABLE orders (
    order_no BIGINT NOT NULL,
    customer_id INTEGER NOT NULL,
    placed DATE NOT NULL DEFAULT (date('now')),
    status VARCHAR(10) NOT NULL DEFAULT 'new' CONSTRAINT orders_status_known CHECK (status IN ('new', 'paid', 'shipped')),
    total NUMERIC(12,2) NOT NULL DEFAULT 0,
    shipped DATE,
    CONSTRAINT orders_pkey PRIMARY KEY (order_no),
    CONSTRAINT orders_customer FOREIGN KEY (customer_id) REFERENCES customers (id) ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT orders_dates CHECK (shipped IS NULL OR shipped >= placed)
);
CREATE INDEX orders_open ON orders (placed) WHERE status <> 'shipped';
CREATE UNIQUE INDEX orders_one_new ON orders (customer_id) WHERE status = 'new';

CREATE TABLE order_lines (
    order_no BIGINT NOT NULL REFERENCES orders (order_no) ON DELETE CASCADE,
    line_no SMALLINT NOT NULL,
    product VARCHAR(40) NOT NULL,
    qty INTEGER NOT NULL DEFAULT 1 CHECK (qty > 0),
    "unit ""price""" NUMERIC(10,2) NOT NULL,
    PRIMARY KEY (order_no, line_no),
    UNIQUE (order_no, product)
);

CREATE TABLE shipment_tracking_events_by_carrier_code (
    id INTEGER NOT NULL,
    parent_id INTEGER REFERENCES shipment_tracking_events_by_carrier_code (id),
    order_no BIGINT NOT NULL,
    line_no SMALLINT NOT NULL,
    note TEXT,
    PRIMARY KEY (id),
    FOREIGN KEY (order_no, line_no) REFERENCES order_lines (order_no, line_no) ON DELETE CASCADE
);
CREATE INDEX shipment_events_note ON shipment_tracking_events_by_carrier_code (order_no, line_no DESC, note);
